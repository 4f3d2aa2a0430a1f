/*
 * Moves numbers and texts between session variables and parameters: parameters are written into
 * variables, and variables become change requests, announcements or a recorded vector. The
 * commands work on an id found from the parameter name, negative while unresolved, and then read
 * the last announced parameter or send a new one. Those that write variables can stay subscribed
 * after execute() has reported success, so their callbacks keep updating the variable and first
 * check that a session is there. The trace command gathers samples between reset and termination
 * and sends them on execution.
 */
#include "parameters/PARI/TransferCommands.h"

#include <vector>

#include "framework/TCSI/TraceLevels.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/Serialize.h"

namespace PARI {

namespace {

// A variable's value of the parameter: its bool, long or float value (TEMP with fall-back).
bool numberOf(const CParameter* parameter, std::int32_t layer, double& value)
{
    // On false the value is left as it was, so callers write the variable only on true.
    if (parameter == nullptr || !CParamCmd::isNumericType(parameter->getType())) return false;
    const CVariant* held = parameter->getValue(layer, true);
    if (held == nullptr || !held->isScalar()) return false;
    value = held->getDouble();
    return true;
}

}  // namespace

SERI::IInputStreamer& CQuietParamCmd::readFrom(SERI::IInputStreamer& streamer)
{
    CParamCmd::readFrom(streamer);
    // Must follow the base's read, which supplies the name to resolve.
    resolveName(false);
    return streamer;
}

// --- CCmdPARParameterToVariable ------------------------------------------------------------

SERI::IInputStreamer& CCmdPARParameterToVariable::readFrom(SERI::IInputStreamer& streamer)
{
    CParamCmd::readFrom(streamer);
    // The name is parsed as a reference instead of being looked up plainly; valueOf() then reads
    // the layer in m_layer, not a fixed one.
    parseReference();
    return streamer;
}

void CCmdPARParameterToVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Variable", m_variable);
    SERI::stream(context, "UpdatePermanently", m_updatePermanently);
}

bool CCmdPARParameterToVariable::valueOf(const CParameter* parameter, double& value) const
{
    return numberOf(parameter, m_layer, value);
}

// Succeeds when the last announced parameter gives a number. Without one, UpdatePermanently still
// lets it succeed if the variable already has a value: that value stands until an announcement
// replaces it.
void CCmdPARParameterToVariable::execute()
{
    if (m_id < 0) return failUnresolved();
    // Subscribed before looking: an announcement meanwhile is not lost.
    if (m_updatePermanently) m_announcements.subscribe(m_id);
    double value = 0.0;
    if (valueOf(lastParameter().get(), value)) {
        variables().setVariable(m_variable, value);
        return notifySuccessful();
    }
    trace("Parameter: " + m_paramName + " is NULL or not numerical!", TCSI::Level::Info);
    double existing = 0.0;
    if (m_updatePermanently && readVariable(m_variable, existing)) return notifySuccessful();
    // A failed command must not go on writing the variable from later announcements.
    m_announcements.unsubscribe(m_id);
    notifyFailed();
}

void CCmdPARParameterToVariable::onParameterChanged(const MMU::CRcPtrConst<CParameter>& parameter)
{
    double value = 0.0;
    // An announcement without a number leaves the variable at its previous value.
    if (getSession() != nullptr && valueOf(parameter.get(), value)) variables().setVariable(m_variable, value);
}

// --- CCmdPARChangeParameterRequestToVariable -----------------------------------------------

void CCmdPARChangeParameterRequestToVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Variable", m_variable);
}

// Success means only that the subscription stands; the variable is not written until a request
// with a number arrives.
void CCmdPARChangeParameterRequestToVariable::execute()
{
    if (!resolveName(false)) return failUnresolved();
    // Refused before subscribing, because numberOf() would reject the requests of such a
    // parameter.
    if (!isNumericType(catalogueType())) return failWith("Param: " + m_paramName + " is not numerical!");
    m_requests.subscribe(m_id);
    notifySuccessful();
}

void CCmdPARChangeParameterRequestToVariable::onChangeRequest(const MMU::CRcPtrConst<CParameter>& parameter)
{
    double value = 0.0;
    if (getSession() != nullptr && numberOf(parameter.get(), CParameter::Temp, value)) {
        variables().setVariable(m_variable, value);
    }
}

// --- CCmdPARCheckParameterToVariable -------------------------------------------------------

SERI::IInputStreamer& CCmdPARCheckParameterToVariable::readFrom(SERI::IInputStreamer& streamer)
{
    CParamCmd::readFrom(streamer);
    resolveName(true);
    return streamer;
}

void CCmdPARCheckParameterToVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    streamVariant(context, "ParamValue", m_value);
    SERI::stream(context, "Variable", m_variable);
}

// A mismatch is a result, not a failure: the variable gets 0.0 and the command succeeds. The
// subscription comes before the first comparison and stays, so later announcements renew the
// answer.
void CCmdPARCheckParameterToVariable::execute()
{
    if (m_id < 0) return notifyFailed();
    m_announcements.subscribe(m_id);
    variables().setVariable(m_variable, matchesValue(lastParameter().get(), m_value.get()) ? 1.0 : 0.0);
    notifySuccessful();
}

void CCmdPARCheckParameterToVariable::onParameterChanged(const MMU::CRcPtrConst<CParameter>& parameter)
{
    if (getSession() == nullptr) return;
    // Writes on a mismatch too, so an earlier 1.0 does not outlive the value that earned it.
    variables().setVariable(m_variable, matchesValue(parameter.get(), m_value.get()) ? 1.0 : 0.0);
}

// --- CCmdPARVariableToParameter ------------------------------------------------------------

void CCmdPARVariableToParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Variable", m_variable);
}

void CCmdPARVariableToParameter::execute()
{
    double number = 0.0;
    if (!readVariable(m_variable, number)) return failWith("Invalid VariableName: " + m_variable);
    if (m_id < 0) return failUnresolved();
    CVariant* value = truncatingValue(number, catalogueType());
    // A null value means that the catalogue type cannot take a number.
    if (value == nullptr) return failWith("Param: " + m_paramName + " is not numerical!");
    // Success says that the request was taken, not that the parameter has changed.
    if (!send(MMU::CRcPtr<CParameter>(new CParameter(m_id, value)))) {
        return failWith("No Receiver for ParamName: " + m_paramName);
    }
    notifySuccessful();
}

// --- CCmdPARVariableToParameterConfirmed ---------------------------------------------------

SERI::IInputStreamer& CCmdPARVariableToParameterConfirmed::readFrom(SERI::IInputStreamer& streamer)
{
    CParamWaitCmd::readFrom(streamer);
    resolveName(false);
    return streamer;
}

void CCmdPARVariableToParameterConfirmed::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Variable", m_variable);
}

void CCmdPARVariableToParameterConfirmed::execute()
{
    // Cleared first, so a run that fails early does not keep the value expected by the previous
    // one.
    m_expected = MMU::CRcPtr<CVariant>();
    double number = 0.0;
    if (!readVariable(m_variable, number)) return notifyFailed();
    if (m_id < 0) return failUnresolved();
    // Held by the command because the same value is sent in the request and then awaited.
    m_expected = MMU::CRcPtr<CVariant>(floatFormValue(number, catalogueType()));
    if (m_expected.isNull()) return failWith("Param: " + m_paramName + " is not numerical!");
    if (!send(MMU::CRcPtr<CParameter>(new CParameter(m_id, m_expected.get())))) {
        return failWith("No Receiver for ParamName: " + m_paramName);
    }
    await();
}

// --- CCmdPARVariableToParameterChanged -----------------------------------------------------

void CCmdPARVariableToParameterChanged::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Variable", m_variable);
    // May be left out of a script; execute() then looks up no default.
    SERI::streamOptional(context, "VariableDefault", m_variableDefault, std::string());
    SERI::stream(context, "VariableMin", m_variableMin);
    SERI::stream(context, "VariableMax", m_variableMax);
}

CVariant* CCmdPARVariableToParameterChanged::makeValue(double number, std::uint32_t type)
{
    CVariant* value = truncatingValue(number, type);
    if (value == nullptr) trace("Param is not numerical!", TCSI::Level::Error);
    return value;
}

// Null has two causes: a variable that cannot be read, which is not traced here, and a type that
// is not numerical, which makeValue() traces.
CVariant* CCmdPARVariableToParameterChanged::valueOfVariable(const std::string& name, std::uint32_t type)
{
    double number = 0.0;
    return readVariable(name, number) ? makeValue(number, type) : nullptr;
}

// A part whose variable cannot be read is passed on as null and does not stop the announcement.
// The result of send() is not tested, so an announcement that nobody receives still counts as
// success.
void CCmdPARVariableToParameterChanged::execute()
{
    if (getSession()->getVariableContext(false) == nullptr) return notifyFailed();
    if (m_id < 0) return failUnresolved();
    const std::uint32_t type = catalogueType();
    const MMU::CRcPtr<CVariant> value(valueOfVariable(m_variable, type));
    const MMU::CRcPtr<CVariant> defaultValue(m_variableDefault.empty() ? nullptr : valueOfVariable(m_variableDefault, type));
    const MMU::CRcPtr<CVariant> min(valueOfVariable(m_variableMin, type));
    const MMU::CRcPtr<CVariant> max(valueOfVariable(m_variableMax, type));
    MMU::CRcPtr<CParameter> announced;
    // With a default of 3 and a value of 5, the parameter is built on 3 and gets 5 as TEMP.
    // Without a default, 5 itself takes the first place.
    if (!defaultValue.isNull()) {
        announced = MMU::CRcPtr<CParameter>(new CParameter(m_id, defaultValue.get(), min.get(), max.get()));
        if (!value.isNull()) announced->setTemp(value.get());
    } else {
        announced = MMU::CRcPtr<CParameter>(new CParameter(m_id, value.get(), min.get(), max.get()));
    }
    send(announced);
    notifySuccessful();
}

// --- CCmdPARTextToParameterChanged ---------------------------------------------------------

void CCmdPARTextToParameterChanged::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Text", m_text);
}

std::string CCmdPARTextToParameterChanged::substitute(const std::string& text,
                                                      const CMDI::CCmdSession::CVariableContext* variables)
{
    if (variables == nullptr) return text;
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        // The last word has no blank after it; the minimum turns "not found" into the text's end,
        // which also ends the loop.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    // A text without words is handled as one empty word.
    if (words.empty()) words.emplace_back();
    std::string result;
    for (const std::string& word : words) {
        double value = 0.0;
        if (variables->getVariable(word, value)) {
            UTIL::appendFixed(result, value, 4);
        } else {
            result += word;
        }
        result += ' ';
    }
    return result;
}

void CCmdPARTextToParameterChanged::execute()
{
    const std::string text = substitute(m_text, getSession()->getVariableContext(false));
    if (!resolveName(false)) return failUnresolved();
    // Text can be announced only for a parameter whose catalogue type is String.
    if (catalogueType() != CVariant::String) return notifyFailed();
    send(MMU::CRcPtr<CParameter>(new CParameter(m_id, new CVariant(text))));
    notifySuccessful();
}

// --- CCmdPARVariableToTraceParameter -------------------------------------------------------

class CCmdPARVariableToTraceParameter::CSampleTimer : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    explicit CSampleTimer(CCmdPARVariableToTraceParameter& owner) : m_owner(owner) {}
    void receive(const MSGI::CMsgTimer&) override { m_owner.onTimer(); }

private:
    // Stays valid while the timer lives, since the command owns the timer through m_timer.
    CCmdPARVariableToTraceParameter& m_owner;
};

// Defined after CSampleTimer because the owning pointer needs the complete type to destroy the
// timer.
CCmdPARVariableToTraceParameter::CCmdPARVariableToTraceParameter() = default;

CCmdPARVariableToTraceParameter::~CCmdPARVariableToTraceParameter()
{
    // Otherwise the variable store could still notify a command that is gone.
    stopObserving();
}

void CCmdPARVariableToTraceParameter::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ParamName", m_paramName);
    SERI::stream(context, "Variable", m_variable);
    SERI::stream(context, "Size", m_size);
    SERI::stream(context, "SampleTimeMs", m_sampleTimeMs);
}

// Chooses how samples arrive. A SampleTimeMs of 0 or less records changes of the variable as they
// happen, a positive one reads it on a periodic timer, and one above the limit is traced and
// starts neither.
void CCmdPARVariableToTraceParameter::doReset()
{
    if (getSession() == nullptr) return;
    m_store = getSession()->getVariableContext(true);
    if (m_sampleTimeMs <= 0) return observe(m_store);
    if (m_sampleTimeMs > kLongestSampleTimeMs) {
        return trace("SampleTimeMs out of range: " + std::to_string(m_sampleTimeMs), TCSI::Level::Error);
    }
    // The ticks come to the thread that resets the script (the executer's).
    if (m_timer == nullptr) m_timer = std::make_unique<CSampleTimer>(*this);
    // A timer already running is left alone, so a repeated reset does not shift its ticks.
    if (!m_timer->isRunning()) m_timer->startPeriodic(static_cast<std::uint32_t>(m_sampleTimeMs));
}

void CCmdPARVariableToTraceParameter::doTerminate()
{
    stopObserving();
    if (m_timer != nullptr) m_timer->stop();
    // Makes onTimer() ignore a tick that still arrives after the stop.
    m_store = nullptr;
}

void CCmdPARVariableToTraceParameter::onVariableChanged(const std::string& name, double value)
{
    // Changes of other variables can be reported here as well, hence the comparison of names.
    if (name == m_variable) addSample(value);
}

void CCmdPARVariableToTraceParameter::onTimer()
{
    if (m_store == nullptr) return;
    double value = 0.0;
    // The result is not tested: a tick adds one sample even when the variable cannot be read.
    m_store->getVariable(m_variable, value);
    addSample(value);
}

// A positive Size keeps the newest samples: with Size 3, the values 1, 2, 3, 4 leave 2, 3, 4. One
// removal is enough because samples come singly. With 0 or less nothing is dropped here.
void CCmdPARVariableToTraceParameter::addSample(double value)
{
    m_samples.push_back(value);
    if (m_size > 0 && m_samples.size() > static_cast<std::size_t>(m_size)) m_samples.pop_front();
}

void CCmdPARVariableToTraceParameter::execute()
{
    if (m_id < 0) {
        failUnresolved();
    } else if (catalogueType() != CVariant::DoubleVector) {
        failWith("Not a VECT_DOUBLE Parameter: " + m_paramName);
    } else {
        // Sends a copy in order from oldest to newest, so sampling can go on without changing what
        // was sent.
        send(MMU::CRcPtr<CParameter>(new CParameter(m_id, new CVariant(std::vector<double>(m_samples.begin(), m_samples.end())))));
        notifySuccessful();
    }
    // A negative Size makes each execution start a new recording, even when this one failed;
    // otherwise the samples stay for the next execution.
    if (m_size < 0) m_samples.clear();
}

}  // namespace PARI
