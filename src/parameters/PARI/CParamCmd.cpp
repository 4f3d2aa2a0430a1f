/*
 * Shared groundwork of the parameter commands: names are resolved to ids, numbers turned into
 * typed values and values compared. A waiting command checks the last announced value first, then
 * each announcement, until one matches or the time is up.
 */
#include "parameters/PARI/CParamCmd.h"

#include "commands/CMDI/NumberConversion.h"
#include "framework/TCSI/TraceLevels.h"
#include "parameters/PARI/CParamInfo.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

void streamVariant(SERI::ISerContext& context, const char* name, MMU::CRcPtr<CVariant>& value)
{
    CVariant::CStreamer streamer(&value);
    SERI::stream(context, name, streamer);
}

// A null expectation means "no value": it is met by a missing parameter and by a null or empty
// value.
bool CParamCmd::matchesValue(const CParameter* parameter, const CVariant* expected)
{
    if (parameter == nullptr) return expected == nullptr;
    const CVariant* value = parameter->getValue(CParameter::Temp, true);
    if (expected != nullptr) return CVariant::isEqual(value, expected);
    return value == nullptr || value->isEmpty();
}

bool CParamCmd::isNumericType(std::uint32_t type)
{
    return type == CVariant::Bool || type == CVariant::Long || type == CVariant::Float;
}

CVariant* CParamCmd::truncatingValue(double number, std::uint32_t type)
{
    switch (type) {
    // The fraction is cut off before the test, so 0.5 gives false and 1.5 gives true.
    case CVariant::Bool: return new CVariant(CMDI::truncateTo64(number) != 0);
    case CVariant::Long: return new CVariant(CVariant::truncateToLong(number));
    case CVariant::Float: return new CVariant(static_cast<float>(number));
    default: return nullptr;
    }
}

CVariant* CParamCmd::floatFormValue(double number, std::uint32_t type)
{
    if (!isNumericType(type)) return nullptr;
    // The number passes through a float whatever the type, so large whole numbers may be rounded:
    // 16777217 becomes 16777216.
    return new CVariant(static_cast<float>(number), static_cast<CVariant::EType>(type));
}

bool CParamCmd::resolveName(bool traced)
{
    m_id = CParamInfo::getId(m_paramName);
    if (m_id < 0 && traced) trace("Invalid ParamName: " + m_paramName, TCSI::Level::Error);
    return m_id >= 0;
}

bool CParamCmd::parseReference()
{
    std::int32_t layer = CParameter::Temp;
    const bool known = CParameter::parseReference(m_paramName, m_id, layer);
    m_layer = layer;
    // A negative id marks an unresolved name, which setExample() tests for.
    if (!known) m_id = -1;
    return known;
}

std::uint32_t CParamCmd::catalogueType() const
{
    return CParamInfo::getType(m_id);
}

void CParamCmd::setExample(MMU::CRcPtr<CVariant>* value)
{
    if (m_id >= 0) return;
    m_id = kExampleId;
    m_paramName = CParamInfo::getName(kExampleId);
    if (value != nullptr) *value = MMU::CRcPtr<CVariant>(new CVariant(kExampleValue));
}

bool CParamCmd::readVariable(const std::string& name, double& value)
{
    CMDI::CCmdSession::CVariableContext* store = getSession()->getVariableContext(false);
    // Without a variable store the result is false and the caller's value stays untouched.
    return store != nullptr && store->getVariable(name, value);
}

void CParamCmd::failUnresolved()
{
    failWith("Invalid ParamName: " + m_paramName);
}

bool CParamCmd::fitsType(const CVariant* value)
{
    // A null value passes, as there is nothing to compare with the catalogue type.
    if (value == nullptr || value->fits(catalogueType())) return true;
    trace("Invalid ParamValue for ParamName: " + m_paramName, TCSI::Level::Error);
    return false;
}

// --- waiting ------------------------------------------------------------------------------

void CParamWaitCmd::await()
{
    // A timeout of 0 checks once and fails without a match, a positive one limits the wait, and a
    // negative one waits with no timer.
    const bool waits = m_timeoutMs != 0;
    // Subscribing comes before the check; the other way round, a change between the two would be
    // missed.
    if (waits) m_announcements.subscribe(m_id);
    if (matches(lastParameter().get())) {
        ended(true);
    } else if (!waits) {
        notifyFailed();
    } else if (m_timeoutMs > 0) {
        startTimeout(m_timeoutMs);
    }
}

void CParamWaitCmd::onParameterChanged(const MMU::CRcPtrConst<CParameter>& parameter)
{
    // An announcement may still arrive when the command no longer runs; it must not end it again.
    if (isRunning() && matches(parameter.get())) ended(true);
}

void CParamWaitCmd::onTimeout()
{
    ended(false);
}

void CParamWaitCmd::doTerminate()
{
    m_announcements.unsubscribe(m_id);
}

void CParamWaitCmd::ended(bool successful)
{
    // Unsubscribes before reporting the result. A match with timeout 0 also comes here without a
    // subscription, so unsubscribe() has to accept that.
    m_announcements.unsubscribe(m_id);
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

}  // namespace PARI
