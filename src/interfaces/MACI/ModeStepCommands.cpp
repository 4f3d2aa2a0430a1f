/*
 * Runs a script's nested command around a mode change, or ties a start-up step to the rest of the
 * script. The lock command brackets its nested command with lock and unlock messages and can then
 * wait for the answer to its return request. The two hold commands keep the announced token in
 * m_held until finish or a time-out lets it go. The calibration command hands its token to a
 * session context, so the step can outlast the command.
 */
#include "interfaces/MACI/ModeStepCommands.h"

#include "commands/CMDI/ICmdFactory.h"
#include "serialisation/SERI/Serialize.h"

namespace MACI {

namespace {

bool isNoMode(std::int32_t runMode, std::int32_t subMode)
{
    return runMode == CMsgMACSystemModeChanged::kNoRunMode && subMode == CMsgMACSystemModeChanged::kNoSubMode;
}

}  // namespace

CCmdMACLockSystemMode::~CCmdMACLockSystemMode()
{
    unlock();
    delete m_nested;
}

void CCmdMACLockSystemMode::serialize(SERI::ISerContext& c)
{
    SERI::streamOptional(c, "BackToPreviousMode", m_backToPreviousMode, false);
    SERI::stream(c, "NestedCommands", m_nested, CMDI::ICmdFactory::getInstance());
}

void CCmdMACLockSystemMode::execute()
{
    m_returning = false;
    if (m_nested == nullptr) {
        notifyFailed();
        return;
    }
    // The lock is on and m_locked set before start, so nestedEnded finds the right state even if
    // it is called from inside start.
    m_lockSender.send(true);
    m_locked = true;
    m_nested->start(this);
}

void CCmdMACLockSystemMode::nestedEnded(bool successful)
{
    if (!m_backToPreviousMode) {
        unlock();
        notify(successful);
        return;
    }
    // The receiver must exist and m_returning be set before the request goes out, or a quick
    // answer would be missed. The request itself unlocks, so m_locked is cleared to keep unlock
    // from sending a second message.
    if (m_receiver == nullptr) m_receiver = MSGI::makeSubscribed<CModeReceiver>(this, true);
    m_locked = false;
    m_returning = true;
    m_returnSender.send();
}

void CCmdMACLockSystemMode::onModeChanged(std::int32_t, std::int32_t)
{
    if (isRunning() && m_returning) notify(true);
}

void CCmdMACLockSystemMode::onModeRefused(std::int32_t runMode, std::int32_t subMode)
{
    // The return request names no mode, so a refusal that does name one is passed over.
    if (isRunning() && m_returning && isNoMode(runMode, subMode)) notify(false);
}

void CCmdMACLockSystemMode::doTerminate()
{
    CCmdContainer::doTerminate();
    unlock();
    m_returning = false;
}

void CCmdMACLockSystemMode::unlock()
{
    if (!m_locked) return;
    m_locked = false;
    m_lockSender.send(false);
}

CModeChangeHoldCmd::~CModeChangeHoldCmd()
{
    delete m_nested;
}

void CModeChangeHoldCmd::finish(bool successful, bool refuse)
{
    // Failing has to come before the reference is dropped, because dropping the last one confirms
    // the step.
    if (refuse && !m_held.isNull()) m_held->fail();
    m_held = nullptr;
    notify(successful);
}

void CCmdMACDelayModeChange::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::streamOptional(c, "RefuseOnFail", m_refuseOnFail, false);
    SERI::stream(c, "NestedCommands", m_nested, CMDI::ICmdFactory::getInstance());
}

void CCmdMACDelayModeChange::execute()
{
    listen();
    if (m_nested == nullptr) {
        notifyFailed();
        return;
    }
    m_nested->start(this);
}

void CCmdMACDelayModeChange::onAnnouncement(const CMsgMACPrepareModeChange& message)
{
    SYMI::CConfirmationTokenPtr token = message.getToken();
    if (token.isNull()) return;
    // Zero refuses at once, 500 refuses after 500 ms if the token is still held, and a negative
    // value sets no limit.
    if (m_timeoutMs == 0) {
        token->fail();
        return;
    }
    m_held = token;
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdMACDelayModeChange::onTimeout()
{
    if (m_held.isNull()) return;
    // Only the mode change is refused here; the command runs on until its nested command ends.
    // Clearing m_held keeps finish from failing the token again.
    m_held->fail();
    m_held = nullptr;
}

void CCmdMACPrepareModeChange::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "RunMode", m_runMode);
    SERI::stream(c, "SubMode", m_subMode);
    SERI::stream(c, "NotSystemMode", m_notSystemMode);
    SERI::stream(c, "NestedCommands", m_nested, CMDI::ICmdFactory::getInstance());
}

void CCmdMACPrepareModeChange::doPrepare()
{
    m_filter = modeFilter(m_runMode, m_subMode);
    CCmdContainer::doPrepare();
}

void CCmdMACPrepareModeChange::execute()
{
    m_nestedRunning = false;
    if (m_timeoutMs == 0 || m_nested == nullptr) {
        notifyFailed();
        return;
    }
    listen();
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

// One announcement at a time: another one while the nested commands run is not held.
void CCmdMACPrepareModeChange::onAnnouncement(const CMsgMACPrepareModeChange& message)
{
    if (m_nestedRunning) return;
    // With m_notSystemMode false, a mode outside the filter gives false == false and is ignored;
    // with it true, a mode inside the filter is ignored.
    if (inModeFilter(m_filter, message.getRunMode(), message.getSubMode()) == m_notSystemMode) return;
    m_held = message.getToken();
    m_nestedRunning = true;
    m_nested->start(this);
}

void CCmdMACPrepareModeChange::onTimeout()
{
    // The time-out limits only the wait for an announcement, not the nested command.
    if (!m_nestedRunning) notify(false);
}

void CCmdMACPrepareModeChange::nestedEnded(bool successful)
{
    m_nestedRunning = false;
    finish(successful, !successful);
}

void CCmdMACWaitSystemDoCalibrate::CCalibrateContext::onSessionFailed()
{
    if (!m_token.isNull()) m_token->fail();
}

void CCmdMACWaitSystemDoCalibrate::onCalibrate(const CMsgMACSystemDoCalibrate& message)
{
    if (!isRunning() || message.getPostCalibrate() != m_postCalibrate) return;
    // The session takes the token before the command ends, which keeps the step open afterwards.
    getSession()->getContext<CCalibrateContext>().hold(message.getToken());
    notifySuccessful();
}

}  // namespace MACI
