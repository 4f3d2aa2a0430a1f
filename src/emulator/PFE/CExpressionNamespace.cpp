/*
 * Loads a network of named expressions from XML, links it, checks it and starts it. Reading fills
 * a map of top-level expressions that this object owns; initialize then runs over that map in
 * phases, each relying on the one before, and may be called once. Item initialisation and lookups
 * by name work on the same map. Messages reported as errors here raise a shared counter, and both
 * reading and initialising return false when it is not zero.
 */
#include "emulator/PFE/CExpressionNamespace.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "emulator/PFE/CExpression.h"
#include "emulator/PFE/CNamespaceReader.h"
#include "emulator/PFE/TraceChannel.h"
#include "framework/TCSI/Assertion.h"
#include "platform/Registry.h"
#include "serialisation/SERI/CBufferedFileReader.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/CXMLENVParser.h"

namespace PFE {

namespace {

std::string placedLine(const std::string& source, std::int32_t line, const std::string& where, const std::string& text)
{
    std::string out = source;
    if (line > 0) out += ":" + std::to_string(line);
    if (!where.empty()) out += (out.empty() ? "" : ": ") + where;
    return out + (out.empty() ? "" : ": ") + text;
}

// Every expression of the namespace, each parent before its nested ones, in key order.
void collect(const CExpression::Expressions& expressions, std::vector<CExpression*>& all)
{
    for (const auto& [key, expression] : expressions) {
        all.push_back(expression);
        collect(expression->getExpressions(), all);
    }
}

}  // namespace

CExpressionNamespace::~CExpressionNamespace()
{
    for (auto& [key, expression] : m_expressions) delete expression;
}

void CExpressionNamespace::serialize(SERI::ISerContext& context)
{
    streamEntries(context, "Expressions", m_expressions);
}

bool CExpressionNamespace::load(const std::string& fileName, const std::string& folder)
{
    // The joined path serves the messages only; the reader gets file name and folder separately.
    // Folder "C:\net" and file "a.xml" give "C:\net\a.xml", and a folder that already ends in a
    // backslash gets no second one.
    m_source = folder.empty() || folder.back() == '\\' ? folder + fileName : folder + "\\" + fileName;
    SERI::CBufferedFileReader file(fileName, folder, SERI::kFormatXMLENV);
    // A file without content ends here too, with the same message as one that cannot be opened.
    if (!file.hasMore()) {
        report(TCSI::Level::Error, 0, "", "the expression namespace file cannot be read");
        return false;
    }
    return read(file);
}

bool CExpressionNamespace::loadText(const std::string& text, const std::string& sourceName)
{
    m_source = sourceName;
    SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
    return read(reader);
}

bool CExpressionNamespace::read(BTI::ITypedReader& input)
{
    SERI::CXMLENVParser parser;
    SERI::CXMLENVElement* top = parser.parse(input);
    if (top == nullptr) {
        report(TCSI::Level::Error, parser.getLine(), "", "the text does not parse as XML");
        return false;
    }
    if (top->findChild(kTypeName, false) == nullptr) {
        report(TCSI::Level::Error, 0, "", "no object \"ExpressionNamespace\" in the file");
        return false;
    }
    SERI::CXMLENV2ObjStreamer streamer(top);
    // Must exist before streaming starts, and is asked afterwards for the last line it reached.
    // Declared after the streamer it refers to, it is destroyed first.
    CNamespaceReader reader(*this, streamer);
    streamer.streamComplexType(*this);
    if (streamer.getState() != SERI::IStreamer::kStateGood) {
        report(TCSI::Level::Error, reader.lastLine(), "", "reading stopped here: the file does not have the form of an expression namespace file");
    }
    // A good streamer state is not enough, as errors may have been counted while the entries were
    // read. The counter is not reset here, so errors from an earlier read on this object count as
    // well.
    return m_errors == 0;
}

bool CExpressionNamespace::initialize()
{
    QEL_ASSERT(!m_initialized);
    // Set before the error check, so a failed attempt also uses up the single call.
    m_initialized = true;
    if (m_errors > 0) return false;
    // Every input opens its key of stored values: the store is written once, at the end.
    const host::Registry::Batch stored(host::currentUserRegistry());
    for (auto& [key, expression] : m_expressions) expression->setFullName(key);
    // All expressions are bound before the counter is looked at, so one run reports the errors of
    // all of them. Full names are set first because messages use them.
    for (auto& [key, expression] : m_expressions) expression->bind(*this);
    if (m_errors > 0) return false;
    for (auto& [key, expression] : m_expressions) expression->connect(*this);
    // Must come before the first values: a block computes by asking its inputs for their values,
    // so a cycle would never end. Errors counted during connect do not stop the run here, but make
    // the final result false.
    if (findCycleOrLongChain()) return false;
    CExpression::firstValues(m_expressions);
    // Two passes, so that every top-level expression that is not a clone has registered before the
    // first clone does, wherever their keys stand in the map.
    for (auto& [key, expression] : m_expressions) {
        if (expression->getCloneOf().empty()) expression->registerPoints();
    }
    for (auto& [key, expression] : m_expressions) {
        if (!expression->getCloneOf().empty()) expression->registerPoints();
    }
    return m_errors == 0;
}

// A depth-first walk along the inputs with an explicit stack: an input that is on the way
// down already closes a cycle. On the way up each expression learns the longest chain of
// inputs that ends in it.
bool CExpressionNamespace::findCycleOrLongChain()
{
    std::vector<CExpression*> all;
    collect(m_expressions, all);
    enum State : char { unseen, onTheWay, done };
    // Looking up an expression not met before inserts a zero, which is unseen; that enumerator
    // must stay the first.
    std::map<const CExpression*, State> states;
    std::map<const CExpression*, std::size_t> chains;
    for (CExpression* start : all) {
        if (states[start] != unseen) continue;
        std::vector<std::pair<CExpression*, std::size_t>> way{{start, 0}};
        states[start] = onTheWay;
        while (!way.empty()) {
            // These are references into the vector. The emplace_back below may move its elements,
            // so next is advanced before it and neither name is used after it.
            auto& [expression, next] = way.back();
            if (next == expression->getInputs().size()) {
                // An expression without inputs has chain 1; one whose inputs have chains 1 and 3
                // gets 4. Every input is done by now, so its entry in chains is final. A chain of
                // exactly maxChain still passes.
                std::size_t chain = 1;
                for (const CExpression* input : expression->getInputs()) chain = std::max(chain, chains[input] + 1);
                if (chain > maxChain) {
                    expression->report(TCSI::Level::Error, "a chain of " + std::to_string(chain) +
                                                               " inputs ends here; at most " + std::to_string(maxChain) +
                                                               " are taken");
                    return true;
                }
                chains[expression] = chain;
                states[expression] = done;
                way.pop_back();
                continue;
            }
            CExpression* input = expression->getInputs()[next++];
            State& state = states[input];
            if (state == unseen) {
                state = onTheWay;
                way.emplace_back(input, 0);
            } else if (state == onTheWay) {
                // The way from the first meeting of input to its end is the cycle. With A, B, C on
                // the way and B as the input of C, from is 1 and the message reads "B -> C -> B".
                std::size_t from = 0;
                while (way[from].first != input) ++from;
                std::string names;
                for (std::size_t i = from; i < way.size(); ++i) names += way[i].first->getFullName() + " -> ";
                input->report(TCSI::Level::Error, "a cycle of inputs: " + names + input->getFullName());
                return true;
            }
        }
    }
    return false;
}

void CExpressionNamespace::initializeItems(SYMI::CConfirmationTokenPtr token)
{
    std::map<std::string, const CExpression*> announced;
    for (auto& [key, output] : m_expressions) {
        const std::string itemId = output->getItemId();
        if (itemId.empty() || output->isInput()) continue;
        // emplace keeps the first output of an id, so the warning names that one. A later output
        // with the same id is still initialised, and the matching inputs once more: outputs A and
        // B and input C sharing an id give A, C, B, C.
        auto [first, isFirst] = announced.emplace(itemId, output);
        if (!isFirst) {
            output->report(TCSI::Level::Warning,
                           "the item id '" + itemId + "' is announced by '" + first->second->getFullName() + "' already");
        }
        output->initializeItem(token);
        for (auto& [inputKey, input] : m_expressions) {
            if (input->isInput() && input->getItemId() == itemId) input->initializeItem(token);
        }
    }
}

// Finds top-level expressions only, by their key. Failure gives null after a report, placed at the
// asker if there is one.
CExpression* CExpressionNamespace::findExpression(const std::string& name, const CExpression* asker)
{
    auto found = m_expressions.find(name);
    std::string text;
    if (found == m_expressions.end()) {
        text = "unknown expression '" + name + "' requested!";
    } else if (!found->second->getCloneOf().empty()) {
        text = "you must not use cloned expression '" + name + "' !";
    } else {
        return found->second;
    }
    if (asker != nullptr) {
        asker->report(TCSI::Level::Error, text);
    } else {
        report(TCSI::Level::Error, 0, "", text);
    }
    return nullptr;
}

void CExpressionNamespace::addExpression(const std::string& key, CExpression* expression)
{
    QEL_ASSERT(expression != nullptr);
    // Takes ownership in every case. With a key already present the first expression stays and the
    // new one is deleted at once, so the caller must not use the pointer afterwards.
    if (!m_expressions.emplace(key, expression).second) delete expression;
}

void CExpressionNamespace::report(std::int32_t level, std::int32_t line, const std::string& where, const std::string& text)
{
    // Lower numbers are the more severe levels, so everything from Error downwards counts as an
    // error.
    if (level <= TCSI::Level::Error) ++m_errors;
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, placedLine(m_source, line, where, text));
}

void CExpressionNamespace::reportUnplaced(std::int32_t level, const std::string& where, const std::string& text)
{
    // Leaves the error counter alone, so even a message of level Error does not make reading or
    // initialising fail.
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, placedLine("", 0, where, text));
}

}  // namespace PFE
