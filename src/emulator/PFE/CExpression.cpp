#include "emulator/PFE/CExpression.h"

#include <algorithm>
#include <cmath>

#include "emulator/PFE/CAttribute.h"
#include "emulator/PFE/CExpressionNamespace.h"
#include "emulator/PFE/CNamespaceReader.h"
#include "emulator/PFE/CRegistry.h"
#include "emulator/PFE/ExpressionLock.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/TraceLevels.h"

namespace PFE {

namespace {

// Hands out the numbers of propagation rounds and of the walks of markDirty and markClean;
// all of this is changed only under the expression lock.
std::uint64_t s_round = 0;
// Nearly equal in the sense of kTolerance; a NaN never is.
inline bool same(double a, double b)
{
    return std::fabs(a - b) < CExpression::kTolerance;
}

template <class Map>
void deleteEntries(Map& map)
{
    for (auto& entry : map) delete entry.second;
    map.clear();
}

}  // namespace

std::uint64_t CExpression::s_running = 0;
bool CExpression::s_firstValues = false;
std::atomic<std::uint64_t> CExpression::s_network{1};

// What a change of one expression reaches: the update of the source's dependants as flat
// steps, and the part of the cone (without the source) to mark before them. An enter step
// recomputes and, when the value did not change, goes on at skipTo (after its leave step); a
// leave step reports the change once the dependants are up to date; a dependant that an
// earlier step entered already is revisited by its own update.
struct CExpression::PlanStep {
    enum class Kind : std::uint8_t { enter, leave, revisit };
    CExpression* expression;
    // The inputs of an entered expression's arithmetic, when it has one.
    CExpression* a;
    CExpression* b;
    // The value of b when b is a constant.
    double bValue;
    std::uint32_t skipTo;
    Kind kind;
    Arithmetic arithmetic;
    // The input a is what the step just before entered (whose change led here): its value is at
    // hand.
    bool aFromStepBefore;
    bool bConstant;
};

struct CExpression::Plan {
    using Kind = PlanStep::Kind;
    std::uint64_t network = 0;
    // Walks of this plan running (nested propagations from the same source).
    std::uint32_t walking = 0;
    // The steps before this one are enter steps that read nothing of the cone but what the
    // steps before them entered: their expressions need no mark.
    std::uint32_t unmarked = 0;
    // The expressions that the steps from `unmarked` on enter, marked before the walk.
    std::vector<CExpression*> marked;
    std::vector<PlanStep> steps;
};

// A propagation round from construction to destruction; the one it interrupted (a propagation
// started inside it on the same thread) runs again after it.
class CPropagationRound {
public:
    CPropagationRound() : m_outer(CExpression::s_running) { CExpression::s_running = ++s_round; }
    ~CPropagationRound() { CExpression::s_running = m_outer; }
    CPropagationRound(const CPropagationRound&) = delete;
    CPropagationRound& operator=(const CPropagationRound&) = delete;
    std::uint64_t number() const { return CExpression::s_running; }

private:
    const std::uint64_t m_outer;
};

CExpression::CExpression() = default;

CExpression::~CExpression()
{
    s_network.fetch_add(1, std::memory_order_relaxed);
    deleteEntries(m_expressions);
    deleteEntries(m_attributes);
}

void CExpression::serialize(SERI::ISerContext& context)
{
    streamEntries(context, "Attributes", m_attributes);
    streamEntries(context, "Expressions", m_expressions);
}

void CExpression::initializeItem(TokenPtr) {}

void CExpression::registerPoints()
{
    for (auto& [key, expression] : m_expressions) expression->registerPoints();
}

std::string CExpression::getCloneOf() const
{
    return {};
}

std::string CExpression::getItemId() const
{
    return {};
}

void CExpression::initializeValue()
{
    if (m_initialized) return;
    m_initialized = true;
    for (CExpression* input : m_inputs) input->initializeValue();
    m_cached.store(evaluate(), std::memory_order_relaxed);
}

void CExpression::firstValues(const Expressions& expressions)
{
    OSSI::CMutexGuard guard(expressionLock());
    s_firstValues = true;
    for (const auto& [key, expression] : expressions) expression->initializeValue();
    s_firstValues = false;
}

bool CExpression::isInput() const
{
    return false;
}

void CExpression::bind(CExpressionNamespace& space)
{
    m_namespace = &space;
    resolve();
    for (auto& [key, expression] : m_expressions) expression->bind(space);
}

void CExpression::connect(CExpressionNamespace& space)
{
    for (CExpression* input : m_inputs) input->addDependant(this);
    for (auto& [key, expression] : m_expressions) expression->connect(space);
}

void CExpression::onValueChanged(double) {}

void CExpression::update()
{
    getValue();
    if (!m_changed) return;
    m_changed = false;
    for (CExpression* dependant : m_dependants) dependant->update();
    if (m_reportsChanges) onValueChanged(getValue());
}

void CExpression::addDependant(CExpression* dependant)
{
    QEL_ASSERT(dependant != nullptr);
    m_dependants.push_back(dependant);
    s_network.fetch_add(1, std::memory_order_relaxed);
}

inline void CExpression::take(double value)
{
    // A NaN never equals: it is stored, and counts as a change.
    if (!same(value, peekValue())) {
        m_cached.store(value, std::memory_order_relaxed);
        m_changed = true;
    }
}

double CExpression::recompute()
{
    if (s_firstValues) return peekValue();
    m_dirtyRound = kClean;
    take(evaluate());
    return peekValue();
}

void CExpression::notifyChanged()
{
    OSSI::CMutexGuard guard(expressionLock());
    propagateChange();
}

void CExpression::propagateChange()
{
    const CPropagationRound round;
    const std::uint64_t number = round.number();
    m_dirtyRound = number;
    // The own compute reads nothing of the cone: the new value comes first, and only a change
    // marks the dependants.
    if (m_inputs.empty()) {
        getValue();
        if (!m_changed) return;
    }
    Plan* const plan = this->plan();
    if (plan == nullptr) {
        m_walk = number;
        for (CExpression* dependant : m_dependants) dependant->markDirty(number, number);
        update();
        return;
    }
    for (CExpression* expression : plan->marked) expression->m_dirtyRound = number;
    getValue();
    if (!m_changed) return;
    m_changed = false;
    ++plan->walking;
    run(*plan);
    --plan->walking;
    if (m_reportsChanges) onValueChanged(getValue());
}

CExpression::Plan* CExpression::plan()
{
    const std::uint64_t network = s_network.load(std::memory_order_relaxed);
    if (m_plan != nullptr && m_plan->network == network) return m_plan.get();
    if (m_plan == nullptr) m_plan = std::make_unique<Plan>();
    if (m_plan->walking > 0) return nullptr;
    makePlan(*m_plan);
    m_plan->network = network;
    return m_plan.get();
}

void CExpression::addEnterStep(Plan& plan, CExpression& expression)
{
    const std::vector<CExpression*>& inputs = expression.m_inputs;
    Arithmetic arithmetic = expression.m_arithmetic == Arithmetic::constant ? Arithmetic::none : expression.m_arithmetic;
    const std::size_t needs = arithmetic == Arithmetic::copy ? 1 : 2;
    // Without the inputs it needs, the own compute decides.
    if (inputs.size() != needs || std::count(inputs.begin(), inputs.end(), nullptr) != 0) arithmetic = Arithmetic::none;
    CExpression* const a = arithmetic != Arithmetic::none ? inputs[0] : nullptr;
    CExpression* const b = arithmetic != Arithmetic::none && needs == 2 ? inputs[1] : nullptr;
    const bool fromStepBefore = a != nullptr && !plan.steps.empty() && plan.steps.back().kind == Plan::Kind::enter &&
                                plan.steps.back().expression == a;
    // What a constant's compute gives, read now: it reads nothing and never changes.
    const bool bConstant = b != nullptr && b->m_arithmetic == Arithmetic::constant;
    const double bValue = bConstant ? b->evaluate() : 0.0;
    plan.steps.push_back({&expression, a, b, bValue, 0, Plan::Kind::enter, arithmetic, fromStepBefore, bConstant});
}

// Depth first along the dependants with an explicit stack, each expression entered once.
void CExpression::makePlan(Plan& plan)
{
    using Kind = Plan::Kind;
    plan.marked.clear();
    plan.steps.clear();
    // The expression whose dependant each step is.
    std::vector<CExpression*> parents;
    const std::uint64_t walk = ++s_round;
    m_walk = walk;
    struct Frame {
        CExpression* expression;
        std::size_t next;
        std::size_t enter;
    };
    std::vector<Frame> way{{this, 0, 0}};
    while (!way.empty()) {
        Frame& frame = way.back();
        CExpression* const at = frame.expression;
        if (frame.next < at->m_dependants.size()) {
            CExpression* const dependant = at->m_dependants[frame.next++];
            parents.push_back(at);
            if (dependant->m_walk == walk) {
                plan.steps.push_back({dependant, nullptr, nullptr, 0.0, 0, Kind::revisit, Arithmetic::none, false, false});
                continue;
            }
            dependant->m_walk = walk;
            way.push_back({dependant, 0, plan.steps.size()});
            addEnterStep(plan, *dependant);
            continue;
        }
        if (at != this) {
            if (at->m_reportsChanges) {
                parents.push_back(nullptr);
                plan.steps.push_back({at, nullptr, nullptr, 0.0, 0, Kind::leave, Arithmetic::none, false, false});
            }
            plan.steps[frame.enter].skipTo = static_cast<std::uint32_t>(plan.steps.size());
        }
        way.pop_back();
    }
    findMarked(plan, walk, parents);
}

// A step may read out of order when it reports, revisits, or enters an expression that may
// read more than its inputs or that reads another expression of the cone than its parent (which
// a step before it entered); the source's own compute reads before the walk.
void CExpression::findMarked(Plan& plan, std::uint64_t walk, const std::vector<CExpression*>& parents) const
{
    using Kind = Plan::Kind;
    const auto inCone = [walk](const CExpression* expression) { return expression != nullptr && expression->m_walk == walk; };
    std::size_t unmarked = 0;
    bool sourceReadsInOrder = m_inputs.empty() || m_computeReadsOnlyInputs;
    for (const CExpression* input : m_inputs) sourceReadsInOrder = sourceReadsInOrder && !inCone(input);
    if (sourceReadsInOrder) {
        for (; unmarked < plan.steps.size(); ++unmarked) {
            const PlanStep& step = plan.steps[unmarked];
            if (step.kind != Kind::enter) break;
            const CExpression& expression = *step.expression;
            if (step.arithmetic == Arithmetic::none && !expression.m_computeReadsOnlyInputs) break;
            const CExpression* const parent = parents[unmarked];
            const auto outOfOrder = [&](const CExpression* input) { return input != parent && input != this && inCone(input); };
            if (std::any_of(expression.m_inputs.begin(), expression.m_inputs.end(), outOfOrder)) break;
        }
    }
    plan.unmarked = static_cast<std::uint32_t>(unmarked);
    for (std::size_t i = unmarked; i < plan.steps.size(); ++i) {
        if (plan.steps[i].kind == Kind::enter) plan.marked.push_back(plan.steps[i].expression);
    }
}

void CExpression::run(const Plan& plan)
{
    using Kind = Plan::Kind;
    // Nested rounds give the number back when they end.
    const std::uint64_t running = s_running;
    const auto valueOf = [running](CExpression* expression) {
        const std::uint64_t dirty = expression->m_dirtyRound;
        return dirty == running || dirty == kUntilComputed ? expression->recompute() : expression->peekValue();
    };
    // The value of the expression that the last step entered.
    double last = 0.0;
    // Recomputes the expression of an enter step; true when the walk goes on into its dependants.
    // Inline in both loops, so that `last` stays in a register.
    const auto enter = [&](const PlanStep& step) __attribute__((always_inline)) {
        CExpression& expression = *step.expression;
        bool changed = expression.m_changed;
        const Arithmetic arithmetic = step.arithmetic;
        if (arithmetic == Arithmetic::none) {
            last = expression.recompute();
            changed = expression.m_changed;
        } else {
            expression.m_dirtyRound = kClean;
            double value = step.aFromStepBefore ? last : valueOf(step.a);
            const auto b = [&] { return step.bConstant ? step.bValue : valueOf(step.b); };
            switch (arithmetic) {
            case Arithmetic::sum:
                value += b();
                break;
            case Arithmetic::product:
                value *= b();
                break;
            case Arithmetic::difference:
                value -= b();
                break;
            case Arithmetic::quotient:
                value /= b();
                break;
            case Arithmetic::copy:
            case Arithmetic::none:
            case Arithmetic::constant:
                break;
            }
            // As take, with the flag that the step clears at once left alone.
            const double before = expression.peekValue();
            if (!same(value, before)) {
                expression.m_cached.store(value, std::memory_order_relaxed);
                changed = true;
            } else {
                value = before;
            }
            last = value;
        }
        if (changed) expression.m_changed = false;
        return changed;
    };
    const PlanStep* const steps = plan.steps.data();
    const std::size_t count = plan.steps.size();
    const std::size_t unmarked = plan.unmarked;
    std::size_t i = 0;
    // Enter steps whose expressions carry no mark: each is computed.
    while (i < unmarked) {
        const PlanStep& step = steps[i];
        if (enter(step)) [[likely]] {
            ++i;
            continue;
        }
        // What the step leaves out stays dirty for the rest of the round, as if marked before.
        const std::size_t end = std::min<std::size_t>(step.skipTo, unmarked);
        for (std::size_t j = i + 1; j < end; ++j) steps[j].expression->m_dirtyRound = running;
        i = step.skipTo;
    }
    for (; i < count; ++i) {
        const PlanStep& step = steps[i];
        CExpression& expression = *step.expression;
        if (step.kind == Kind::enter) [[likely]] {
            const std::uint64_t dirty = expression.m_dirtyRound;
            bool changed = false;
            if (dirty == running || dirty == kUntilComputed) {
                changed = enter(step);
            } else {
                // Computed already in this round, by a read.
                last = expression.peekValue();
                changed = expression.m_changed;
                if (changed) expression.m_changed = false;
            }
            if (!changed) i = step.skipTo - 1;
        } else if (step.kind == Kind::leave) {
            expression.onValueChanged(expression.getValue());
        } else {
            expression.update();
        }
    }
}

void CExpression::markDirty()
{
    markDirty(++s_round, s_running);
}

void CExpression::markClean()
{
    markClean(++s_round);
}

void CExpression::markDirty(std::uint64_t walk, std::uint64_t dirty)
{
    if (m_walk == walk) return;
    m_walk = walk;
    m_dirtyRound = dirty;
    for (CExpression* dependant : m_dependants) dependant->markDirty(walk, dirty);
}

void CExpression::markClean(std::uint64_t walk)
{
    if (m_walk == walk) return;
    m_walk = walk;
    m_dirtyRound = kClean;
    for (CExpression* dependant : m_dependants) dependant->markClean(walk);
}

const CAttribute* CExpression::getAttribute(const std::string& key)
{
    auto found = m_attributes.find(key);
    if (found != m_attributes.end()) return found->second;
    report(TCSI::Level::Error, "unknown attribute '" + key + "' requested!");
    return nullptr;
}

CExpression* CExpression::getExpression(const std::string& key)
{
    auto found = m_expressions.find(key);
    if (found != m_expressions.end()) return found->second;
    report(TCSI::Level::Error, "unknown expression '" + key + "' requested!");
    return nullptr;
}

CExpression* CExpression::resolveReference(const std::string& name)
{
    QEL_ASSERT(m_namespace != nullptr);
    return m_namespace->findExpression(name, this);
}

namespace {

// The attribute when it is there and fits the reading; reported otherwise.
const CAttribute* reading(CExpression& expression, const std::string& key, CAttribute::Reading kind)
{
    const CAttribute* attribute = expression.getAttribute(key);
    if (attribute == nullptr || attribute->fits(kind)) return attribute;
    expression.report(TCSI::Level::Error,
                      "attribute '" + key + "' has the type '" + attribute->getType() + "' where the reading " +
                          CAttribute::readingName(kind) + " is asked for",
                      attribute->getLine());
    return nullptr;
}

}  // namespace

double CExpression::readFloat(const std::string& key)
{
    const CAttribute* attribute = reading(*this, key, CAttribute::Reading::Float);
    return attribute != nullptr ? attribute->getFloat() : 0.0;
}

std::string CExpression::readText(const std::string& key)
{
    const CAttribute* attribute = reading(*this, key, CAttribute::Reading::Text);
    return attribute != nullptr ? attribute->getString() : std::string();
}

std::uint32_t CExpression::readUnsignedInteger(const std::string& key)
{
    const CAttribute* attribute = reading(*this, key, CAttribute::Reading::UnsignedInteger);
    return attribute != nullptr ? attribute->getUnsignedInteger() : 0u;
}

void CExpression::appendInput(CExpression* input)
{
    m_inputs.push_back(input);
    s_network.fetch_add(1, std::memory_order_relaxed);
}

CExpression* CExpression::takeInput(const std::string& key)
{
    CExpression* input = getExpression(key);
    appendInput(input);
    return input;
}

void CExpression::setFullName(const std::string& name)
{
    m_name = name;
    for (auto& [key, expression] : m_expressions) expression->setFullName(name + "." + key);
}

void CExpression::loadValue(double& value)
{
    CRegistry::readValue(CRegistry::expressionKey(m_name), CRegistry::kValueName, value);
}

void CExpression::saveValue()
{
    double value = 0.0;
    {
        OSSI::CMutexGuard guard(expressionLock());
        value = getValue();
    }
    CRegistry::writeValue(CRegistry::expressionKey(m_name), CRegistry::kValueName, value);
}

void CExpression::report(std::int32_t level, const std::string& text, std::int32_t line) const
{
    const std::int32_t where = line != 0 ? line : m_line;
    if (m_namespace != nullptr) {
        m_namespace->report(level, where, m_name, text);
    } else {
        CExpressionNamespace::reportUnplaced(level, m_name, text);
    }
}

void CExpression::addAttribute(const std::string& key, CAttribute* attribute)
{
    QEL_ASSERT(attribute != nullptr);
    if (!m_attributes.emplace(key, attribute).second) delete attribute;
}

void CExpression::addExpression(const std::string& key, CExpression* expression)
{
    QEL_ASSERT(expression != nullptr);
    if (!m_expressions.emplace(key, expression).second) delete expression;
}

}  // namespace PFE
