/*
 * Lets scripts take part in the start of the main drive. The before-start and delay commands join
 * through a party object, and answer the drive's request by confirming or denying it and then
 * leaving. The disable and lock commands instead send a disable and compare the serial number it
 * got with the Id of the drive's answer. Nested commands report back through nestedEnded, which
 * settles the drive's side first and the command's own result after it.
 */
#include "interfaces/UMSI/StartControlCommands.h"

#include "commands/CMDI/ICmdFactory.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

CBeforeStartCmd::~CBeforeStartCmd()
{
    delete m_nested;
}

void CBeforeStartCmd::connect()
{
    // Made on the session's thread, so that requests reach the command there.
    if (m_party == nullptr) m_party = std::make_unique<CParty>(*this);
    // The party is made once and reused, so later calls only connect it again.
    m_party->connect();
}

void CBeforeStartCmd::confirmAndLeave()
{
    // No party exists until the first connect, and then there is no request to answer.
    if (m_party == nullptr) return;
    m_party->confirm();
    m_party->disconnect();
}

void CBeforeStartCmd::denyAndLeave()
{
    if (m_party == nullptr) return;
    m_party->deny();
    m_party->disconnect();
}

void CBeforeStartCmd::giveUp()
{
    denyAndLeave();
    if (m_nested != nullptr) m_nested->terminate();
    // Terminating the nested command comes first; failure is reported only if this command is
    // still running afterwards.
    if (isRunning()) notifyFailed();
}

void CBeforeStartCmd::doTerminate()
{
    CCmdContainer::doTerminate();
    if (m_party != nullptr) m_party->disconnect();
}

void CCmdUMSBeforeStart::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "CommandBeforeStart", m_nested, CMDI::ICmdFactory::getInstance());
}

void CCmdUMSBeforeStart::execute()
{
    // TimeoutMs 0 fails without joining the start, while a negative value joins and waits without
    // a time-out.
    if (m_timeoutMs == 0) {
        notifyFailed();
        return;
    }
    connect();
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

void CCmdUMSBeforeStart::requested()
{
    if (isRunning() && m_nested != nullptr) {
        // The entry stays awaited until the nested command has ended (started once).
        if (!m_nested->isRunning()) m_nested->start(this);
        return;
    }
    // Without a nested command the request itself is the success. A request that reaches a command
    // no longer running is still confirmed.
    if (isRunning()) notifySuccessful();
    confirmAndLeave();
}

void CBeforeStartCmd::nestedEnded(bool successful)
{
    if (successful) {
        confirmAndLeave();
        notifySuccessful();
    } else {
        denyAndLeave();
        notifyFailed();
    }
}

void CCmdUMSDelayStart::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "Commands", m_nested, CMDI::ICmdFactory::getInstance());
}

void CCmdUMSDelayStart::execute()
{
    if (m_nested == nullptr) {
        notifySuccessful();
        return;
    }
    // The nested work begins at once, not with the drive's request; the request only finds out
    // whether it is done.
    m_nested->start(this);
    connect();
}

void CCmdUMSDelayStart::requested()
{
    // The nested command has already ended, so nothing is left to delay the start for.
    if (!isRunning()) {
        confirmAndLeave();
        return;
    }
    // TimeoutMs 0 allows no delay: the start is denied rather than held.
    if (m_timeoutMs == 0) {
        giveUp();
        return;
    }
    connect();
    // The limit counts from the drive's request, not from execute. A negative value holds the
    // start until the nested command ends.
    if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
}

CCmdUMSDisableStart::CUMSDisableStartContext::~CUMSDisableStartContext()
{
    // The session's disable ends with the session.
    if (m_disabled) disableStart(false);
}

std::uint32_t CCmdUMSDisableStart::CUMSDisableStartContext::disableStart(bool set)
{
    // Remembers whether the session's disable is open, so that the destructor clears it only then.
    // The context is the sending party, so disables from several commands of a session count as
    // one.
    m_disabled = set;
    return send(set);
}

void CCmdUMSDisableStart::execute()
{
    // Subscribed before the message is sent, so that a quick answer is not missed.
    m_results.subscribe();
    m_request = getSession()->getContext<CUMSDisableStartContext>().disableStart(m_disable);
    // A clear awaits no answer from the drive and succeeds as soon as it is sent.
    if (!m_disable) {
        m_results.unsubscribe();
        notifySuccessful();
        return;
    }
    startTimeout(kDriveAnswerMs);
}

void CCmdUMSDisableStart::onResult(const CMsgUMSDisableStartResult& result)
{
    if (!isRunning() || static_cast<std::uint32_t>(result.getId()) != m_request) return;
    m_results.unsubscribe();
    if (result.getState() == 0) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdUMSDisableStart::onTimeout()
{
    m_results.unsubscribe();
    failWith("no answer from the drive");
}

CCmdUMSLockDrive::~CCmdUMSLockDrive()
{
    endLock();
    delete m_nested;
}

void CCmdUMSLockDrive::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "NestedCommands", m_nested, CMDI::ICmdFactory::getInstance());
}

void CCmdUMSLockDrive::execute()
{
    // Both flags are reset because they describe one run only.
    m_nestedStarted = false;
    m_answered = false;
    m_results.subscribe();
    // Before the disable, so that the answer finds the time-out to cancel.
    startTimeout(m_timeoutMs > 0 ? m_timeoutMs : kDriveAnswerMs);
    // Set before sending, so that endLock sends the matching clear even if it is reached during
    // the send.
    m_locked = true;
    m_request = send(true);
}

void CCmdUMSLockDrive::onResult(const CMsgUMSDisableStartResult& result)
{
    if (!isRunning() || static_cast<std::uint32_t>(result.getId()) != m_request) return;
    m_answered = true;
    // The limit of the answer is over; TimeoutMs limits only the wait for a moving drive.
    cancelTimeout();
    // State 0 means the drive had not been started, so the nested command can run now. Otherwise
    // TimeoutMs 0 gives up at once, a positive value limits the wait for standstill, and a
    // negative one waits without a limit.
    if (result.getState() == 0) {
        startNested();
    } else if (m_timeoutMs == 0) {
        endLock();
        notifyFailed();
    } else {
        m_states.subscribe();
        if (m_timeoutMs > 0) startTimeout(m_timeoutMs);
    }
}

void CCmdUMSLockDrive::onDriveState(const CMsgUMSDriveState& state)
{
    // Further drive states must not start the nested command a second time.
    if (!isRunning() || m_nestedStarted || state.getState() != 0) return;
    // TimeoutMs limited the wait for the drive, which is over.
    cancelTimeout();
    startNested();
}

void CCmdUMSLockDrive::startNested()
{
    m_states.unsubscribe();
    m_nestedStarted = true;
    if (m_nested != nullptr) m_nested->start(this);
}

void CCmdUMSLockDrive::nestedEnded(bool successful)
{
    // The disable is cleared before the end is reported, so that whatever follows this command
    // does not find its lock still in place.
    endLock();
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdUMSLockDrive::onTimeout()
{
    endLock();
    if (m_nested != nullptr) m_nested->terminate();
    // An answered disable means that the time ran out later, while waiting for the drive to stop.
    if (m_answered) {
        notifyFailed();
    } else {
        failWith("no answer from the drive");
    }
}

void CCmdUMSLockDrive::doTerminate()
{
    CCmdContainer::doTerminate();
    endLock();
}

void CCmdUMSLockDrive::endLock()
{
    m_states.unsubscribe();
    m_results.unsubscribe();
    // Several paths end here, the destructor included; the flag makes sure that one disable is
    // followed by one clear.
    if (!m_locked) return;
    m_locked = false;
    send(false);
}

}  // namespace UMSI
