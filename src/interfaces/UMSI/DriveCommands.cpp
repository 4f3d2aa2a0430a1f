/*
 * Sends the session's shaft moves and window speed limits, and turns the drive's results into the
 * success or failure of a command. CCmdUMSMoveToWindow matches results to its own request, while
 * the start and check commands share the session's CUMSCmdContext: a move sent there sets the
 * awaited serial number, and receive stores each matching result before passing it to the command
 * that listens. A check therefore needs an earlier start in the same session to have a result to
 * look at.
 */
#include "interfaces/UMSI/DriveCommands.h"

#include "commands/CCV/CLastParameter.h"
#include "commands/CMDI/VariableOrLiteral.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

IUMSCmdContextCB::~IUMSCmdContextCB() = default;

std::uint32_t CUMSCmdContext::moveToWindow(const std::string& windowName, bool softStop, std::int32_t direction,
                                           std::uint32_t rotations, std::uint32_t speed)
{
    m_awaited = CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender::send(windowName, softStop, direction, rotations, speed);
    return m_awaited;
}

void CUMSCmdContext::receive(const CMsgUMSResult& result)
{
    // Serial number 0 means that no move was sent yet. A newer move replaces the number, so late
    // results of the older one are dropped here.
    if (m_awaited == 0 || static_cast<std::uint32_t>(result.getId()) != m_awaited) return;
    m_left = result.getLeft();
    m_reason = result.getReason();
    m_state = result.getState();
    // The result is stored before the callback runs, so a command called back finds the context up
    // to date.
    if (IUMSCmdContextCB* callback = getCallback()) callback->onResult(result.getState(), result.getReason());
}

// The time-out is passed in because the two move commands inherit m_timeoutMs from different
// bases.
void CMoveAttributes::serializeMove(SERI::ISerContext& c, std::int32_t& timeoutMs)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "SoftStop", m_softStop);
    SERI::stream(c, "Direction", m_direction);
    SERI::stream(c, "Rotations", m_rotations);
    SERI::stream(c, "Speed", m_speed);
    SERI::stream(c, "TimeoutMs", timeoutMs);
}

void CCmdUMSMoveToWindow::serialize(SERI::ISerContext& c)
{
    serializeMove(c, m_timeoutMs);
}

std::uint32_t CCmdUMSMoveToWindow::sendRequest(Sender& sender)
{
    return sender.send(m_windowName, m_softStop, m_direction, m_rotations, m_speed);
}

CCmdUMSMoveToWindow::EVerdict CCmdUMSMoveToWindow::judge(const CMsgUMSResult& result, std::uint32_t request)
{
    if (static_cast<std::uint32_t>(result.getId()) != request) return EVerdict::Ignore;
    if (result.getState() == 0) return EVerdict::Success;
    // State 1 only tells that the move is running, so the wait goes on.
    return result.getState() == -1 ? EVerdict::Failure : EVerdict::Ignore;
}

std::int32_t CCmdUMSMoveToWindow::zeroTimeoutMs()
{
    m_timeoutMs = kZeroTimeoutMs;
    return kZeroTimeoutMs;
}

void CCmdUMSStartMoveToWindow::serialize(SERI::ISerContext& c)
{
    serializeMove(c, m_timeoutMs);
}

std::uint32_t CCmdUMSStartMoveToWindow::sliderSpeed(std::uint32_t speed, std::int32_t slider)
{
    // Signed 64-bit arithmetic lets speeds below 100 give a negative span and keeps the product
    // from overflowing. Speed 300 at slider 50 gives 100 + 200 * 50 / 100 = 200; speed 40 gives
    // 100 - 30 = 70.
    const std::int64_t span = static_cast<std::int64_t>(static_cast<std::int32_t>(speed)) - 100;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(100 + span * slider / 100));
}

void CCmdUMSStartMoveToWindow::execute()
{
    std::string window = m_windowName;
    std::uint32_t speed = m_speed;
    if (window == kSliderWindow) {
        std::int32_t slider = 0;
        if (!CCV::CLastParameter(kSliderParameter).getLong(slider)) {
            failWith("QEL_SSU_SLIDER_POS has no value");
            return;
        }
        window.clear();
        speed = sliderSpeed(m_speed, slider);
    }
    context().moveToWindow(window, m_softStop, m_direction, m_rotations, speed);
    listen();
    // A negative TimeoutMs passes both tests, so no time-out is started.
    if (m_timeoutMs == 0) m_timeoutMs = kZeroTimeoutMs;
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdUMSStartMoveToWindow::onResult(std::int32_t state, std::int32_t)
{
    if (!isRunning()) return;
    // Only the start is awaited, so state 1 is already a success, and so is 0 for a move that has
    // arrived.
    if (state == 0 || state == 1) {
        finish(true);
    } else if (state == -1) {
        finish(false);
    }
}

void CCmdUMSCheckResult::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Result", m_result);
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
}

void CCmdUMSCheckResult::execute()
{
    // The stored state is an optional: without a result it equals no number, not even 0. A result
    // that came before this command is accepted at once.
    if (context().getLastState() == m_result) {
        notifySuccessful();
    } else if (m_timeoutMs == 0) {
        notifyFailed();
    } else {
        if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
        listen();
    }
}

void CCmdUMSCheckResult::onResult(std::int32_t state, std::int32_t)
{
    if (!isRunning()) return;
    if (state == m_result) {
        // When 0 is awaited, state 1 keeps the command waiting and -1 fails it.
        finish(true);
    } else if (state != 1) {
        finish(false);
    }
}

CCmdUMSPositionSetMaxSpeed::~CCmdUMSPositionSetMaxSpeed() = default;

void CCmdUMSPositionSetMaxSpeed::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "MaxSpeed", m_maxSpeed);
    SERI::stream(c, "UseBrake", m_useBrake);
    SERI::stream(c, "Permanent", m_permanent);
}

void CCmdUMSPositionSetMaxSpeed::execute()
{
    // The watch outlives a single run, so repeated runs register the window once.
    if (m_watch == nullptr) {
        m_watch = std::make_unique<CWatch>();
        m_watch->registerWindow(m_windowName, 0);
    }
    double value = 0;
    if (!CMDI::readVariableOrFloat(getSession(), m_maxSpeed, value)) {
        failWith("MaxSpeed-Variable: " + m_maxSpeed + " not defined!");
        return;
    }
    // Truncated toward zero; a speed no rpm value can hold is refused.
    if (!(value > -1.0 && value < 4294967296.0)) {
        // The negated test also refuses NaN, for which both comparisons are false. A value of -0.5
        // passes and is sent as 0.
        failWith("MaxSpeed " + m_maxSpeed + " out of range");
        return;
    }
    if (m_permanent) trace("Permanent not Supported in this Version", TCSI::Level::Error);
    CMsgUMSPositionSetMaxSpeed::CMsgUMSPositionSetMaxSpeedSender::send(static_cast<std::uint32_t>(value), m_windowName, m_useBrake);
    notifySuccessful();
}

void CCmdUMSPositionSetMaxSpeed::doTerminate()
{
    m_watch.reset();
}

}  // namespace UMSI
