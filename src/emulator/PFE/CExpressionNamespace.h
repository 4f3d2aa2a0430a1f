// The emulated machine as data: the named top-level expressions of one namespace file (XMLENV,
// object "ExpressionNamespace" with the map "Expressions"), and the passes that make them a
// network. Loading reads the file; initialize then runs, each over the top-level expressions in
// key order:
//
//     1 names       every expression gets its full name: the keys of the way down, joined by "."
//     2 bind        each expression resolves its attributes and inputs (parents first)
//     3 connect     each becomes a dependant of its inputs; a cycle of inputs is refused, and
//                   so is a chain of more than maxChain inputs (a change travels it
//                   recursively, so a longer one could exhaust a thread's stack)
//     4 values      the first value of every expression (no change is reported)
//     5, 6 points   the I/O points register, the cloned points after all others
//
// Anything wrong in the file is reported on "PFE" as "<file>:<line>: <expression>: <text>" and
// refused: load or initialize then answer false, and the namespace must not be used. The
// namespace owns its expressions.
//
// The item pass (initializeItems) runs in the emulator's initialisation step: every top-level
// output item announces itself, each followed by the top-level input items of its id.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace BTI {
class ITypedReader;
}

namespace PFE {

class CExpression;

class CExpressionNamespace : public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "ExpressionNamespace";
    // The most expressions on one way along the inputs.
    static constexpr std::size_t maxChain = 400;
    using Expressions = std::map<std::string, CExpression*>;

    CExpressionNamespace() = default;
    // Deletes the expressions; on the thread that loaded them (their receivers belong to it).
    ~CExpressionNamespace() override;
    CExpressionNamespace(const CExpressionNamespace&) = delete;
    CExpressionNamespace& operator=(const CExpressionNamespace&) = delete;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    // Reads the namespace from the file (a "V:" path, folder and name as the file facade takes
    // them) or from a text, named sourceName in reports. False when anything was refused.
    bool load(const std::string& fileName, const std::string& folder);
    bool loadText(const std::string& text, const std::string& sourceName);
    // The six passes; false when anything was refused (the passes stop there). A second call is
    // a failed check.
    bool initialize();
    // Announces the items; each gets a copy of the token and lets it go when it has announced.
    void initializeItems(SYMI::CConfirmationTokenPtr token);

    // The top-level expression of that name. An unknown name ("unknown expression '<name>'
    // requested!") and a clone ("you must not use cloned expression '<name>' !") are reported
    // at the asker's place, when there is one, and give null.
    CExpression* getExpression(const std::string& name) { return findExpression(name, nullptr); }
    CExpression* findExpression(const std::string& name, const CExpression* asker);
    const Expressions& getExpressions() const { return m_expressions; }
    // For networks made in code; a key given before keeps its first expression.
    void addExpression(const std::string& key, CExpression* expression);

    const std::string& getSourceName() const { return m_source; }
    std::int32_t getErrorCount() const { return m_errors; }
    // One line on "PFE": "<source>:<line>: <where>: <text>" (the parts that are empty left
    // out); an Error counts as refused.
    void report(std::int32_t level, std::int32_t line, const std::string& where, const std::string& text);
    // The same line for an expression outside any namespace.
    static void reportUnplaced(std::int32_t level, const std::string& where, const std::string& text);

private:
    bool read(BTI::ITypedReader& reader);
    // Reports and answers true for a cycle of inputs or a chain longer than maxChain.
    bool findCycleOrLongChain();

    std::uint16_t m_objectId = 1;
    Expressions m_expressions;
    std::string m_source;
    std::int32_t m_errors = 0;
    bool m_initialized = false;
};

}  // namespace PFE
