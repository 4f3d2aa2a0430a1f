/*
 * Lets scripts answer the speed sensor's requests, wait on the state they report and calibrate the
 * speed slider. CCmdMSSTest listens through a receiver of its own, while the waiting commands are
 * told by the session's CMSSCmdContext through onSetReceived. CCmdMSSGet and CCmdMSSWait check the
 * last known state first, since it may already decide the result, and listen only if it does not.
 * The slider command stands apart: it computes from the last announced parameters and sends a
 * parameter change.
 */
#include "interfaces/MSSI/SpeedSensorCommands.h"

#include "commands/CCV/CLastParameter.h"
#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CVariant.h"

namespace MSSI {

void CMSSCmdContext::sendResult(std::int32_t state)
{
    send(static_cast<std::int32_t>(m_lastSerial), state);
}

void CMSSCmdContext::receive(const CMsgMSSSet& message)
{
    // The serial is stored before the callback, so a result sent from inside the callback already
    // answers this request.
    m_lastSerial = message.getSession();
    if (IMSSCmdContextCB* callback = getCallback()) {
        callback->onSetReceived(message.getState(), static_cast<std::int32_t>(message.getValue()),
                                static_cast<std::int32_t>(m_lastSerial));
    }
}

// The base starts unsubscribed so that no request can arrive before m_command is set; execute
// subscribes the finished object.
CCmdMSSTest::CMSSSetReceiver::CMSSSetReceiver(CCmdMSSTest* command)
    : CMsgMSSSet::CMsgMSSSetReceiver(NotSubscribed{}), m_command(command)
{
    QEL_ASSERT(command != nullptr);
}

void CCmdMSSTest::CMSSSetReceiver::receive(const CMsgMSSSet& message)
{
    m_command->onSet(message);
}

CCmdMSSTest::~CCmdMSSTest() = default;

void CCmdMSSTest::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "State", m_state);
    SERI::stream(c, "Result", m_result);
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "WaitMs", m_waitMs);
    SERI::stream(c, "WaitState", m_waitState);
}

void CCmdMSSTest::execute()
{
    // The receiver is kept for later runs, which is why onSet checks isRunning first.
    if (m_receiver == nullptr) m_receiver = MSGI::makeSubscribed<CMSSSetReceiver>(this);
    m_waiting = true;
    if (m_timeoutMs == 0) m_timeoutMs = 10;
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdMSSTest::onSet(const CMsgMSSSet& message)
{
    if (!isRunning()) return;
    if (message.getState() != m_state) {
        if (!m_waitState) notifyFailed();
        return;
    }
    // The serial is kept because the delayed result must answer the same request. Another matching
    // request during the delay is answered too, replaces the serial and starts the delay again.
    m_answered = message.getSession();
    m_results.send(static_cast<std::int32_t>(m_answered), m_state);
    if (m_waitMs == 0) {
        notifySuccessful();
    } else if (m_waitMs > 0) {
        // onTimeout serves both phases and tells them apart by m_waiting. The old time-out is
        // cancelled so that it cannot end the delay early.
        m_waiting = false;
        cancelTimeout();
        startTimeout(m_waitMs);
    }
}

void CCmdMSSTest::onTimeout()
{
    // Still waiting means that no matching request came in time; otherwise the delay is over and
    // the second result is due.
    if (m_waiting) {
        notifyFailed();
        return;
    }
    m_results.send(static_cast<std::int32_t>(m_answered), m_result);
    notifySuccessful();
}

void CCmdMSSGet::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "State", m_state);
    SERI::stream(c, "Value", m_value);
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
}

bool CCmdMSSGet::matches(std::int32_t state, std::int32_t value) const
{
    // A negative m_value accepts any value: State 2 with Value -1 matches state 2 at value 7,
    // while Value 5 does not.
    return state == m_state && (m_value < 0 || value == m_value);
}

void CCmdMSSGet::execute()
{
    context();
    if (matches(CMSSCmdContext::getLastState(), CMSSCmdContext::getLastValue())) {
        notifySuccessful();
    } else if (m_timeoutMs == 0) {
        notifyFailed();
    } else {
        listen();
        // A negative time-out starts no timer, so the command waits until a request matches or the
        // run is stopped.
        if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
    }
}

void CCmdMSSGet::onSetReceived(std::int32_t state, std::int32_t value, std::int32_t)
{
    if (isRunning() && matches(state, value)) finish(true);
}

void CCmdMSSWait::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "State", m_state);
    SERI::stream(c, "Value", m_value);
    SERI::stream(c, "InRange", m_inRange);
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
}

bool CCmdMSSWait::holds(std::int32_t state, std::int32_t value) const
{
    if (m_inRange) return state == m_state || (m_value >= 0 && value == m_value);
    return state != m_state || (m_value >= 0 && value != m_value);
}

void CCmdMSSWait::execute()
{
    context();
    // The condition must hold from the start; a time-out gives no extra time to reach it.
    if (!holds(CMSSCmdContext::getLastState(), CMSSCmdContext::getLastValue())) {
        notifyFailed();
    } else if (m_timeoutMs == 0) {
        notifySuccessful();
    } else {
        listen();
        // Success comes from onTimeout, so with a negative time-out the wait ends only by a
        // failure or by being stopped.
        if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
    }
}

void CCmdMSSWait::onSetReceived(std::int32_t state, std::int32_t value, std::int32_t)
{
    if (isRunning() && !holds(state, value)) finish(false);
}

void CCmdMSSResult::execute()
{
    getSession()->getContext<CMSSCmdContext>().sendResult(m_state);
    notifySuccessful();
}

void CCmdMSSGetStateChangeToVariable::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "State", m_stateVariable);
    SERI::stream(c, "Id", m_idVariable);
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
}

void CCmdMSSGetStateChangeToVariable::execute()
{
    context();
    // This is the state that later requests are compared with; one that repeats it does not end
    // the wait.
    m_current = CMSSCmdContext::getLastState();
    if (m_timeoutMs == 0) {
        notifyFailed();
        return;
    }
    listen();
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdMSSGetStateChangeToVariable::onSetReceived(std::int32_t state, std::int32_t, std::int32_t serial)
{
    if (!isRunning() || state == m_current) return;
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(true);
    if (variables == nullptr) {
        finish(false);
        return;
    }
    // Both variables are set before finish, so whatever runs after this command can read them.
    variables->setVariable(m_stateVariable, state);
    variables->setVariable(m_idVariable, serial);
    finish(true);
}

namespace {

// The limit of the last announced parameter, when it is a number.
bool limitOf(const CCV::CLastParameter& parameter, bool maximum, std::int32_t& limit)
{
    // On a false return, limit is left untouched.
    if (parameter.get().isNull()) return false;
    const PARI::CVariant* value = maximum ? parameter.get()->getMax() : parameter.get()->getMin();
    if (value == nullptr || !value->isScalar()) return false;
    limit = value->getLong();
    return true;
}

}  // namespace

// Parameters never announced, or without a range, leave nothing to compute: the command fails.
void CCmdMSSCalibrationSlider::execute()
{
    const CCV::CLastParameter minCorrection(kMinCorrection);
    const CCV::CLastParameter maxCorrection(kMaxCorrection);
    std::int32_t minimum = 0, minValue = 0, maximum = 0, maxValue = 0, position = 0;
    if (!limitOf(minCorrection, false, minimum) || !minCorrection.getLong(minValue) ||
        !limitOf(maxCorrection, true, maximum) || !maxCorrection.getLong(maxValue) ||
        !CCV::CLastParameter(kSliderPosition).getLong(position)) {
        notifyFailed();
        return;
    }
    // 32-bit arithmetic as the slider's units wrap.
    const auto lower = static_cast<std::int32_t>(std::int64_t(minimum) + minValue);
    const auto upper = static_cast<std::int32_t>(std::int64_t(maximum) - maxValue);
    // An empty or reversed range has no span to take a percentage of.
    if (upper <= lower) {
        notifyFailed();
        return;
    }
    const auto span = static_cast<std::int32_t>(std::int64_t(upper) - lower);
    // With lower 100, upper 900 and position 25, span is 800 and d is 200. The product is formed
    // in 64 bits so that a large span does not overflow before the division, which truncates.
    const auto d = static_cast<std::int32_t>(std::int64_t(span) * position / 100);
    if (m_upper) {
        m_changes.sendLong(kMaxCorrection, static_cast<std::int32_t>(std::int64_t(maximum) - d));
    } else {
        m_changes.sendLong(kMinCorrection, d);
    }
    notifySuccessful();
}

}  // namespace MSSI
