#include "emulator/PFE/CExpression.h"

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
// Set while the pass of first values runs (under the expression lock).
bool s_firstValues = false;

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

CExpression::~CExpression()
{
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
    onValueChanged(getValue());
}

void CExpression::addDependant(CExpression* dependant)
{
    QEL_ASSERT(dependant != nullptr);
    m_dependants.push_back(dependant);
}

double CExpression::getValue()
{
    if (s_firstValues || !isDirty()) return peekValue();
    m_dirty = false;
    const double value = evaluate();
    // A NaN never equals: it is stored, and counts as a change.
    if (!same(value, peekValue())) {
        m_cached.store(value, std::memory_order_relaxed);
        m_changed = true;
    }
    return peekValue();
}

void CExpression::notifyChanged()
{
    OSSI::CMutexGuard guard(expressionLock());
    const CPropagationRound round;
    if (!m_inputs.empty()) {
        markDirty(round.number(), round.number());
        update();
        return;
    }
    // The own compute reads nothing of the cone: the new value comes first, and only a change
    // marks the dependants.
    m_dirty = true;
    m_dirtyRound = round.number();
    getValue();
    if (!m_changed) return;
    m_walk = round.number();
    for (CExpression* dependant : m_dependants) dependant->markDirty(round.number(), round.number());
    update();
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
    m_dirty = true;
    m_dirtyRound = dirty;
    for (CExpression* dependant : m_dependants) dependant->markDirty(walk, dirty);
}

void CExpression::markClean(std::uint64_t walk)
{
    if (m_walk == walk) return;
    m_walk = walk;
    m_dirty = false;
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
