// The node of the emulator's expression network. Every expression has a current value, a
// double, which it computes from its inputs (other expressions, found among its nested
// "Expressions" by key, or named top-level expressions) and its parameters (its
// "Attributes"). The namespace builds the network in passes (CExpressionNamespace.h):
// naming, bind (each type's resolve takes its attributes and inputs), connect (each
// expression becomes a dependant of its inputs), first values, point registration.
//
// Values are computed lazily and cached. A change starts at one expression (notifyChanged):
// under the expression lock it and everything that depends on it become dirty, then the
// change travels depth-first along the dependants, each expression recomputed at most once
// and only while values change by 1e-13 or more, each changed expression's onValueChanged
// running after all the expressions that read it are up to date; at the end every
// expression of the cone is clean. The marks of a propagation carry its round number and
// count only while that round runs, so ending it cleans the cone without a second walk; an
// expression without inputs whose value did not change marks nothing at all. What a change
// reaches is worked out once per source and network (its plan: the depth-first steps of the
// update, flat, and the part of the cone to mark first), and made again after the network
// changed. Only what could be read before its own step comes is marked first: the steps up to
// the first one that may read out of order (a report, a second path into an expression, a
// compute that may read more than its inputs) need no mark, as each reads only what the steps
// before it brought up to date; what such a step leaves out, because its value did not
// change, is marked as it is left out. So a chain of blocks is visited once per change.
//
// A type declares its name with QEL_EXPRESSION_TYPE and provides resolve and compute:
//
//     class CAddition : public CExpression {
//         QEL_EXPRESSION_TYPE("Addition");
//         void resolve() override { m_a = takeInput("SummandA"); m_b = takeInput("SummandB"); }
//         double compute() override { return m_a->getValue() + m_b->getValue(); }
//     };
//
// A type whose compute reads nothing of the network but its inputs' values (through getValue)
// and starts no propagation, nor calls anything that could, says so with
// `using ComputeReadsOnlyInputs = <the type>;` next to that compute (a type that derives from
// it and has a compute of its own is not covered).
//
// Lookups in resolve report what the file lacks (with the file, the line and the expression's
// full name) and answer null or a default; the namespace then refuses the file after the pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PFE {

class CAttribute;
class CExpressionNamespace;

class CExpression : public SERI::IComplexType {
public:
    using Attributes = std::map<std::string, CAttribute*>;
    using Expressions = std::map<std::string, CExpression*>;
    using TokenPtr = SYMI::CConfirmationTokenPtr;

    // Values that differ by less are the same.
    static constexpr double kTolerance = 1e-13;

    // Deletes the nested expressions and the attributes.
    ~CExpression() override;
    CExpression(const CExpression&) = delete;
    CExpression& operator=(const CExpression&) = delete;

    // The two collections "Attributes" and "Expressions", maps by key.
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Announces an operating item in the initialisation step; the base just lets the token go.
    virtual void initializeItem(TokenPtr token);
    // Registers the I/O points of the expression; the base does it for the nested ones.
    virtual void registerPoints();
    // The point id that a cloned point copies; empty for every other expression.
    virtual std::string getCloneOf() const;
    // The item id of an operating item; empty for every other expression.
    virtual std::string getItemId() const;
    // The first value: the inputs' first values, then the own value (computed once). Inside
    // the pass of firstValues only.
    virtual void initializeValue();
    // The pass of first values over the expressions, under the expression lock: while it runs
    // getValue answers the value cached so far, so that everything stays dirty and nothing is
    // marked changed.
    static void firstValues(const Expressions& expressions);
    // True for expressions whose value is set from outside.
    virtual bool isInput() const;
    // Takes the attributes and the inputs (appended to the input list, in the type's order).
    virtual void resolve() = 0;
    // Stores the namespace and resolves, then binds the nested expressions.
    virtual void bind(CExpressionNamespace& space);
    // Becomes a dependant of each input, then connects the nested expressions.
    virtual void connect(CExpressionNamespace& space);
    // The value from the inputs' current values and the own state.
    virtual double compute() = 0;
    // After a propagation changed the value (the dependants are up to date then).
    virtual void onValueChanged(double value);

    // Recomputes when dirty; a change passes on to the dependants, then onValueChanged.
    void update();
    // A new expression of the type T, made from the arguments. A type that keeps the base's
    // onValueChanged is marked so: propagations leave out its call; one whose compute reads
    // only its inputs is marked so too.
    template <class T, class... Arguments>
    static T* make(Arguments&&... arguments)
    {
        T* expression = new T(std::forward<Arguments>(arguments)...);
        expression->m_reportsChanges = !std::is_same_v<decltype(&T::onValueChanged), void (CExpression::*)(double)>;
        expression->m_computeReadsOnlyInputs = readsOnlyInputs<T>();
        return expression;
    }
    // A null dependant is a failed check.
    void addDependant(CExpression* dependant);
    double evaluate() { return compute(); }

    // The current value, recomputed first when dirty. Inside a propagation or a pass.
    double getValue() { return isDirty() ? recompute() : peekValue(); }
    // The cached value, without the lock and without recomputing (machine reads).
    double peekValue() const { return m_cached.load(std::memory_order_relaxed); }
    // Propagates a change of what compute answers, under the expression lock.
    void notifyChanged();
    // This expression and every one that depends on it, directly or through others.
    void markDirty();
    void markClean();
    bool isDirty() const { return m_dirtyRound == kUntilComputed || m_dirtyRound == s_running; }

    // Lookups for resolve. A missing attribute or nested expression is reported ("unknown
    // attribute '<key>' requested!", "unknown expression '<key>' requested!") and gives null.
    const CAttribute* getAttribute(const std::string& key);
    CExpression* getExpression(const std::string& key);
    // A top-level expression of the namespace by name (a clone is refused); a failed check
    // before bind.
    CExpression* resolveReference(const std::string& name);
    // The typed readings of an attribute; one that is missing or whose type word does not fit
    // the reading is reported and reads 0 or empty.
    double readFloat(const std::string& key);
    std::string readText(const std::string& key);
    std::uint32_t readUnsignedInteger(const std::string& key);
    // getExpression, and the expression found becomes the next input.
    CExpression* takeInput(const std::string& key);
    // Appends an input (null is kept: the pass then fails on the report that caused it). The
    // plans made before are stale then, as they look at what their steps read.
    void appendInput(CExpression* input);

    // The naming pass: this name, and name + "." + key for each nested expression.
    void setFullName(const std::string& name);
    const std::string& getFullName() const { return m_name; }
    // The stored value of the expression, when there is one, into the variable.
    void loadValue(double& value);
    // Stores the current value (read under the expression lock).
    void saveValue();

    // Writes "<file>:<line>: <full name>: <text>" on "PFE" at the level (the expression's
    // own line when line is 0); an Error makes the namespace refuse the file.
    void report(std::int32_t level, const std::string& text, std::int32_t line = 0) const;

    const Attributes& getAttributes() const { return m_attributes; }
    const Expressions& getExpressions() const { return m_expressions; }
    const std::vector<CExpression*>& getInputs() const { return m_inputs; }
    const std::vector<CExpression*>& getDependants() const { return m_dependants; }
    CExpressionNamespace* getNamespace() const { return m_namespace; }
    // The line of the namespace file that holds the expression; 0 for one made in code.
    std::int32_t getLine() const { return m_line; }
    void setLine(std::int32_t line) { m_line = line; }

    // For networks made in code: the expression owns what it is given; a key it has already
    // keeps its first entry (the new one is deleted).
    void addAttribute(const std::string& key, CAttribute* attribute);
    void addExpression(const std::string& key, CExpression* expression);

protected:
    // What compute does, for the common blocks whose compute is nothing but that arithmetic on
    // the inputs (in input order) and whose type is final: a propagation then applies it
    // without the call. A constant's compute reads nothing and gives the value it took in bind:
    // a propagation takes that value as it is.
    enum class Arithmetic : std::uint8_t { none, copy, sum, difference, product, quotient, constant };

    CExpression();
    explicit CExpression(Arithmetic arithmetic) : CExpression() { m_arithmetic = arithmetic; }

    // The cached value as the own compute sees it (the previous value of a block with memory).
    double cachedValue() const { return peekValue(); }
    // notifyChanged for a caller that holds the expression lock already.
    void propagateChange();

private:
    friend class CPropagationRound;
    struct Plan;
    struct PlanStep;
    // Whether T's compute is the one that its ComputeReadsOnlyInputs names.
    template <class T>
    static constexpr bool readsOnlyInputs()
    {
        if constexpr (requires { typename T::ComputeReadsOnlyInputs; }) {
            return std::is_same_v<decltype(&T::compute), double (T::ComputeReadsOnlyInputs::*)()>;
        } else {
            return false;
        }
    }
    // The round of the innermost propagation running, 0 outside one (under the lock).
    static std::uint64_t s_running;
    // Set while the pass of first values runs (under the lock).
    static bool s_firstValues;
    // Counts the changes of any dependants list: a plan made before one is stale.
    static std::atomic<std::uint64_t> s_network;

    // The dirty marks: until the next computation, or the round of a propagation.
    static constexpr std::uint64_t kUntilComputed = 0;
    static constexpr std::uint64_t kClean = UINT64_MAX;

    // Cleans and computes; a change is stored and flagged. In the pass of first values, only
    // the cached value.
    double recompute();
    // Stores a new value and flags it, unless it is nearly the cached one.
    void take(double value);
    // The plan of a change of this expression, made anew when stale; null while a stale one
    // is still being walked.
    Plan* plan();
    void makePlan(Plan& plan);
    static void addEnterStep(Plan& plan, CExpression& expression);
    // Where the steps that need no marks end: at the first one that may read out of order.
    void findMarked(Plan& plan, std::uint64_t walk, const std::vector<CExpression*>& parents) const;
    // The update steps of a plan, in order.
    static void run(const Plan& plan);

    // Marks this and its dependants dirty for the round `dirty` (0: until recomputed); each
    // expression is passed once per walk.
    void markDirty(std::uint64_t walk, std::uint64_t dirty);
    void markClean(std::uint64_t walk);

    // What a propagation touches, together at the front (the walk's own fields first).
    // Written only under the lock; read without it by machine packages.
    std::atomic<double> m_cached{0.0};
    // Dirty while kUntilComputed or the running round.
    std::uint64_t m_dirtyRound = kUntilComputed;
    bool m_changed = false;
    bool m_initialized = false;
    // False only where make knows that onValueChanged does nothing.
    bool m_reportsChanges = true;
    // True only where make knows that compute reads nothing but the inputs.
    bool m_computeReadsOnlyInputs = false;
    Arithmetic m_arithmetic = Arithmetic::none;
    // The walk of markDirty or markClean that last passed here.
    std::uint64_t m_walk = 0;
    std::vector<CExpression*> m_dependants;
    std::unique_ptr<Plan> m_plan;

    std::string m_name;
    CExpressionNamespace* m_namespace = nullptr;
    std::uint16_t m_objectId = 1;
    std::int32_t m_line = 0;
    Attributes m_attributes;
    Expressions m_expressions;
    std::vector<CExpression*> m_inputs;
};

}  // namespace PFE

// In the body of an expression class: its type name, as the factory and the namespace file
// know it. Leaves the members after it public.
#define QEL_EXPRESSION_TYPE(typeName)                            \
public:                                                          \
    static constexpr const char* kTypeName = typeName;           \
    const char* getName() const override { return kTypeName; }
