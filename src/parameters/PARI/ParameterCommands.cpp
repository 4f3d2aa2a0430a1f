/*
 * Implements the commands that send, await, compare, trace, save and restore parameters. Reading a
 * command fills its fields through serialize and, where it works on one parameter, then turns the
 * name into m_id; execute relies on this and fails on a negative id. The outcome goes out through
 * notifySuccessful, notifyFailed or failWith, at once or, for commands that wait, later. Current
 * values are taken from the parameter last delivered, not requested from its owner.
 */
#include "parameters/PARI/ParameterCommands.h"

#include <cmath>

#include "commands/CMDI/NumberConversion.h"
#include "framework/TCSI/TraceLevels.h"
#include "framework/UTIL/StringUtil.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CRwParamSet.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

SERI::IInputStreamer& CNamedParamCmd::readFrom(SERI::IInputStreamer& streamer)
{
    CParamCmd::readFrom(streamer);
    // Has to follow the base call, which reads the name that is resolved here.
    resolveName(true);
    return streamer;
}

SERI::IInputStreamer& CNamedParamWaitCmd::readFrom(SERI::IInputStreamer& streamer)
{
    CParamWaitCmd::readFrom(streamer);
    resolveName(true);
    return streamer;
}

// --- CCmdPARCheckParameter -----------------------------------------------------------------

void CCmdPARCheckParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "ParamName", m_paramName);
    streamVariant(context, "ParamValue", m_value);
}

void CCmdPARCheckParameter::execute()
{
    if (m_id < 0) return notifyFailed();
    await();
}

// --- CCmdPARCompareParameter ---------------------------------------------------------------

void CCmdPARCompareParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Comparison", m_comparison);
    SERI::stream(context, "TargetValue", m_target);
}

void CCmdPARCompareParameter::execute()
{
    if (m_id < 0) return notifyFailed();
    await();
}

bool CCmdPARCompareParameter::matches(const CParameter* parameter)
{
    const CVariant* value = parameter != nullptr ? parameter->getValue(CParameter::Temp, true) : nullptr;
    // A value that is missing or not numeric counts as different from any target: "!=" matches and
    // every other comparison text does not, an invalid one included, which is then not traced.
    if (value == nullptr || !value->isScalar() || !isNumericType(catalogueType())) return m_comparison == "!=";
    // The value is compared as a float, and "==" and "!=" are exact, with no tolerance.
    const float number = value->getFloat();
    if (m_comparison == "<") return number < m_target;
    if (m_comparison == "<=") return number <= m_target;
    if (m_comparison == "==") return number == m_target;
    if (m_comparison == ">") return number > m_target;
    if (m_comparison == ">=") return number >= m_target;
    if (m_comparison == "!=") return number != m_target;
    trace("Invalid Comparison: " + m_comparison, TCSI::Level::Error);
    return false;
}

// --- CCmdPARCheckChangeParameter -----------------------------------------------------------

void CCmdPARCheckChangeParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "ParamName", m_paramName);
    streamVariant(context, "ParamValue", m_value);
}

void CCmdPARCheckChangeParameter::execute()
{
    if (m_id < 0) return notifyFailed();
    // The command stays running after execute and is finished by onChangeRequest or onTimeout.
    // With a timeout of 0 or less no timer starts, and the wait has no time limit.
    m_requests.subscribe(m_id);
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdPARCheckChangeParameter::onChangeRequest(const MMU::CRcPtrConst<CParameter>& parameter)
{
    if (!isRunning() || parameter.isNull() || m_value.isNull()) return;
    // A request with another value is passed over and the command goes on waiting for the next
    // one.
    if (!CVariant::isEqual(parameter->getValue(CParameter::Temp, true), m_value.get())) return;
    // The subscription ends before the outcome is reported, so that a finished command gets no
    // further requests.
    m_requests.unsubscribe(m_id);
    notifySuccessful();
}

void CCmdPARCheckChangeParameter::onTimeout()
{
    m_requests.unsubscribe(m_id);
    notifyFailed();
}

// --- CCmdPARChangeParameter ----------------------------------------------------------------

void CCmdPARChangeParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    streamVariant(context, "ParamValue", m_value);
}

void CCmdPARChangeParameter::execute()
{
    if (m_id < 0) return notifyFailed();
    // Success means that the request found a receiver, not that the new value was adopted;
    // CCmdPARChangeParameterConfirmed goes on to wait after sending.
    if (!send(MMU::CRcPtr<CParameter>(new CParameter(m_id, m_value.get())))) {
        return failWith("No Receiver for ParamName: " + m_paramName);
    }
    notifySuccessful();
}

// --- CCmdPARChangeParameterConfirmed -------------------------------------------------------

void CCmdPARChangeParameterConfirmed::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "ParamName", m_paramName);
    streamVariant(context, "ParamValue", m_value);
}

void CCmdPARChangeParameterConfirmed::execute()
{
    if (m_id < 0) return notifyFailed();
    // A missing receiver fails at once, since waiting for a confirmation would be pointless.
    if (!send(MMU::CRcPtr<CParameter>(new CParameter(m_id, m_value.get())))) {
        return failWith("No Receiver for ParamName: " + m_paramName);
    }
    await();
}

// --- CCmdPARParameterChanged ---------------------------------------------------------------

void CCmdPARParameterChanged::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    streamVariant(context, "ParamValue", m_value);
    streamVariant(context, "ParamMinValue", m_min);
    streamVariant(context, "ParamMaxValue", m_max);
}

void CCmdPARParameterChanged::execute()
{
    if (m_id < 0) return notifyFailed();
    // All three are checked before anything is sent, so one value of the wrong type suppresses the
    // whole message.
    if (!fitsType(m_value.get()) || !fitsType(m_min.get()) || !fitsType(m_max.get())) return notifyFailed();
    // The parameter gets a clone, so that changes to it cannot reach the command's own value.
    CVariant* value = m_value.isNull() ? nullptr : m_value->clone();
    // The result of send is not looked at: unlike a change request, this message counts as
    // successful without a receiver.
    send(MMU::CRcPtr<CParameter>(new CParameter(m_id, value, m_min.get(), m_max.get())));
    notifySuccessful();
}

// --- CCmdPARInRangeVector ------------------------------------------------------------------

SERI::IInputStreamer& CCmdPARInRangeVector::readFrom(SERI::IInputStreamer& streamer)
{
    CParamCmd::readFrom(streamer);
    parseReference();
    return streamer;
}

void CCmdPARInRangeVector::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Parameter", m_paramName);
    SERI::stream(context, "Value", m_value);
    SERI::stream(context, "Tolerance", m_tolerance);
}

// Reads the boundaries as ascending pairs: an even index opens a range and an odd one closes it.
// With 10, 20, 30, 40 and a small tolerance, 15 passes 10, stops at 20 and is inside; 25 passes 10
// and 20, stops at 30 and is outside. A last boundary without a partner opens a range without an
// upper end, and an empty list contains nothing.
bool CCmdPARInRangeVector::isInRange(const std::vector<double>& boundaries, double value, double tolerance)
{
    bool inside = false;
    std::int32_t count = 0;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const double boundary = boundaries[i];
        // Nearness to either end counts as inside: for 10 to 20 and a tolerance of 0.1, 20.05 is
        // in range. The comparison is strict, so a tolerance of 0 never matches here.
        if (tolerance > std::fabs(value - boundary)) return true;
        if (value < boundary) break;
        count += i % 2 == 0 ? 1 : -1;
        const bool now = count >= 1;
        if (now == inside) continue;
        inside = now;
        // Makes the closing end inclusive when the tolerance is 0: for 20 in 10 to 20, the closing
        // boundary has just set inside to false, and the exact hit still returns true.
        if (value == boundary) return true;
    }
    return inside;
}

void CCmdPARInRangeVector::execute()
{
    if (m_id < 0) return failWith("Invalid Parameter Name: " + m_paramName);
    const std::uint32_t type = catalogueType();
    if (type != CVariant::LongVector && type != CVariant::DoubleVector) {
        return failWith("Invalid Parameter Type (no Float or Long Vector)");
    }
    const MMU::CRcPtrConst<CParameter> last = lastParameter();
    const CVariant* value = last.isNull() ? nullptr : last->getValue(m_layer, true);
    // The delivered value is checked as well as the catalogue type, because the vector getters
    // below are chosen by that type.
    if (value == nullptr || value->getType() != type) return notifyFailed();
    bool inside = false;
    if (type == CVariant::LongVector) {
        const std::vector<std::int32_t>& longs = value->getLongVector();
        // Longs are compared as whole numbers and m_tolerance is not used. Distances between whole
        // numbers are 0 or at least 1, so 0.1 accepts just an exact hit on a boundary: 20.9 is cut
        // to 20 and matches the boundary 20.
        inside = isInRange(std::vector<double>(longs.begin(), longs.end()), std::trunc(m_value), 0.1);
    } else {
        inside = isInRange(value->getDoubleVector(), m_value, m_tolerance);
    }
    if (inside) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

// --- CCmdPARPushPopParameter ---------------------------------------------------------------

void CCmdPARPushPopParameter::CContext::push(std::int32_t id)
{
    // If nothing was delivered for the id yet, this stores an empty entry, which pop skips.
    m_saved.push_back(CMsgPARParameterChanged::getLastParameter(id));
}

bool CCmdPARPushPopParameter::CContext::pop(std::int32_t id)
{
    // The search starts at the oldest entry, so values saved for one id come back in the order
    // they were pushed: after 5 and then 7, the first pop sends 5.
    for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
        if (it->isNull() || (*it)->getId() != id) continue;
        // Copied because erase invalidates the iterator; the entry is gone before send runs, so
        // receivers meet the list in its final state.
        const MMU::CRcPtrConst<CParameter> saved = *it;
        m_saved.erase(it);
        send(saved);
        return true;
    }
    return false;
}

void CCmdPARPushPopParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Push", m_push);
}

CCmdPARPushPopParameter::CContext* CCmdPARPushPopParameter::getContext()
{
    // The saved parameters live in the session's context, since a push and its later pop are
    // separate commands; both have to run in the same session, and without one the command fails.
    CMDI::CCmdSession* session = getSession();
    return session != nullptr ? &session->getContext<CContext>() : nullptr;
}

void CCmdPARPushPopParameter::execute()
{
    CContext* context = getContext();
    if (m_id < 0 || context == nullptr) return notifyFailed();
    if (m_push) {
        context->push(m_id);
    } else if (!context->pop(m_id)) {
        return notifyFailed();
    }
    notifySuccessful();
}

// --- CCmdPARSendParamSet -------------------------------------------------------------------

void CCmdPARSendParamSet::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
}

void CCmdPARSendParamSet::execute()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    CParamSetPacker packer(m_name);
    // The tests run left to right, so a load is tried only with a name and a persistence manager
    // at hand. The packer names the object to load and then holds the set read.
    if (m_name.empty() || persistence == nullptr || !persistence->loadObject(packer)) return notifyFailed();
    sendSet(packer.getParamSet());
    notifySuccessful();
}

// --- CCmdPARTraceParameter -----------------------------------------------------------------

void CCmdPARTraceParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Level", m_level);
    SERI::stream(context, "Text1", m_text1);
    SERI::stream(context, "ParamName1", m_paramName1);
    SERI::stream(context, "Factor1", m_factor1);
    SERI::stream(context, "Text2", m_text2);
    SERI::stream(context, "ParamName2", m_paramName2);
    SERI::stream(context, "Factor2", m_factor2);
}

std::string CCmdPARTraceParameter::formatParameter(const std::string& name, float factor)
{
    // This name stands for an unused slot and is skipped silently, while a name without an id is
    // traced as an error. Either way the empty text tells execute to leave the value out.
    if (name == CParamInfo::kUnknownName) return {};
    const std::int32_t id = CParamInfo::getId(name);
    if (id < 0) {
        trace("Invalid Parameter: " + name, TCSI::Level::Error);
        return {};
    }
    const MMU::CRcPtrConst<CParameter> last = CMsgPARParameterChanged::getLastParameter(id);
    const CVariant* value = last.isNull() ? nullptr : last->getValue(CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) return {};
    switch (value->getType()) {
    case CVariant::Bool: return value->getBool() ? "true" : "false";
    case CVariant::Long: {
        // The factor is cut to a whole number before multiplying: 10 with 2.5 gives 20, and a
        // factor of 0.5 gives 0. The product is formed in 64 bits and its low 32 bits are kept, so
        // 2147483647 with factor 2 wraps to -2.
        const auto product = static_cast<std::int64_t>(value->getLong()) * CMDI::truncateTo64(factor);
        return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(product)));
    }
    case CVariant::Float: {
        std::string text;
        // Here the fraction of the factor counts: 1.5 with 2.5 gives 3.75.
        UTIL::appendFixed(text, static_cast<double>(value->getFloat() * factor), 2);
        return text;
    }
    default: {
        std::string text;
        return CVariant::toString(value, text);
    }
    }
}

void CCmdPARTraceParameter::execute()
{
    const std::string first = formatParameter(m_paramName1, m_factor1);
    const std::string second = formatParameter(m_paramName2, m_factor2);
    std::string line;
    if (!first.empty()) line = m_text1 + " " + first;
    if (!second.empty()) {
        line += " " + m_text2 + " " + second;
    } else if (!m_text2.empty()) {
        // Text2 is printed even without a second value, whereas Text1 is dropped when the first
        // value is missing. Text1 "Speed", the value 20 and Text2 "rpm" give "Speed 20 rpm";
        // without the first value the line starts with a blank.
        line += " " + m_text2;
    }
    output(line);
    notifySuccessful();
}

}  // namespace PARI
