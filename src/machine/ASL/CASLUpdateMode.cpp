// The firmware-update mode of CASL: when the foot initialisation reports that a download is
// necessary, the machine is brought into the update sub-mode through the machine controller,
// the system mode is locked, the initialisation and the download run, and afterwards the mode
// is unlocked and the previous one restored. A failed update shows the update-failed box
// (answer 1 retries, 0 gives up); after a failure the next necessary download shows the
// remove-foot box instead, until the foot has been seen absent once.
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CASL.h"
#include "machine/ASL/CASLStates.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

void CASL::lockSystemMode(bool lock)
{
    if (lock == m_systemModeLocked) return;
    MACI::CMsgMACLockSystemMode::CMsgMACLockSystemModeSender::send(lock);
    m_systemModeLocked = lock;
}

void CASL::unlockAndChangeToPreviousMode()
{
    MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeSender::send();
    m_systemModeLocked = false;
}

void CASL::requestUpdateSystemMode()
{
    if (!m_serviceMode && !m_kmtSewingMode) return;
    MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(m_runMode, kUpdateSubMode);
    m_updateSystemModeRequested = true;
    m_awaitingSystemModeChange = true;
}

void CASL::displayRemoveFoot()
{
    m_messageBoxId = static_cast<std::int32_t>(UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(kRemoveFootBox, m_foot.configuration.getMsgRemoveFoot()));
    trace(TCSI::Level::Error, "Display Message MsgRemoveFoot");
}

void CASL::displayUpdateFailed()
{
    m_messageBoxId =
        static_cast<std::int32_t>(UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(kUpdateFailedBox, m_foot.configuration.getMsgKmtFootUpdateFailed()));
    trace(TCSI::Level::Error, "Display Message KMT Update failed");
}

void CASL::receive(const MACI::CMsgMACSystemModeChanged&)
{
    if (!m_awaitingSystemModeChange || !m_autoUpdateSubMode) {
        sendOrFail(new evASLSystemModeChanged);
        return;
    }
    m_awaitingSystemModeChange = false;
    if (!m_updateSystemModeRequested) return;
    lockSystemMode(true);
    startDownload();
}

void CASL::receive(const MACI::CMsgMACRequestedSystemModeNotSet& message)
{
    // Refused before the update sub-mode was entered (the machine was still changing its
    // mode): asked again once the machine reports its mode.
    if (m_awaitingSystemModeChange && !m_autoUpdateSubMode && m_updateSystemModeRequested &&
        message.getSubMode() == kUpdateSubMode) {
        trace(TCSI::Level::Info, "onMsgMACRequestedSystemModeNotSet: asked again at the next mode change");
        m_updateRequestRefused = true;
        return;
    }
    if (!m_awaitingSystemModeChange || !m_autoUpdateSubMode) return;
    m_awaitingSystemModeChange = false;
    if (!m_updateSystemModeRequested) return;
    trace(TCSI::Level::Info, "onMsgMACRequestedSystemModeNotSet");
    m_updateSystemModeRequested = false;
    sendOrFail(new evASLDownloadFailed);
}

void CASL::receive(const UICI::CMsgUICMessageBoxResult& message)
{
    // No box of ours has id 0.
    if (m_messageBoxId == 0 || message.getBoxId() != m_messageBoxId) return;
    if (message.getResult() == 0) sendOrFail(new evASLDownloadFailed);
    if (message.getResult() == 1) sendOrFail(new evASLdoStartDownload);
}

int CASL::takeUpdateIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    switch (state) {
    case kInitializing:
        if (!is(evASLDownloadIsNecessary::eventId)) return 0;
        if (m_updateAllowed) return m_states->transit(kInitializing, kUpdatMode, [this] { setFootAvailable(true); });
        m_states->state(kInitializing).exitState();
        displayRemoveFoot();
        return m_states->enter(kCheckAction);
    case kCheckAction:
        if (!is(evASLdoStartDownload::eventId)) return 0;
        return m_states->transit(kCheckAction, kApplicationIsNotStarted, [this] { startTimer(m_checkPeriodMs); });
    case kState188:
        if (is(OXF::OMNullEventId)) {
            if (m_updateSystemModeRequested) return m_states->transit(kState188, kInit, [this] { runInitKmtFoot(); });
            if (m_startRequested) return m_states->transit(kState188, kState187, [this] { requestUpdateSystemMode(); });
            return 0;
        }
        if (is(evASLTimeElapsed::eventId)) {
            requestMode();
            return eventConsumed;
        }
        if (is(evASLModeIs::eventId) && m_serviceMode && m_runMode == kServiceRunMode) {
            sendOrFail(new evASLDoStart);
            return eventConsumed;
        }
        if (is(evASLDoStart::eventId) && (m_serviceMode || m_kmtSewingMode)) {
            return m_states->transit(kState188, kState187, [this] { requestUpdateSystemMode(); });
        }
        if (is(evASLCommandTimeout::eventId) || is(evASLCommandFailed::eventId)) return m_states->transit(kState188, kIdle);
        return 0;
    case kState187:
        if (is(evASLdoStartDownload::eventId)) return m_states->transit(kState187, kInit, [this] { runInitKmtFoot(); });
        if (is(evASLSystemModeChanged::eventId) && m_updateRequestRefused) {
            m_updateRequestRefused = false;
            requestUpdateSystemMode();
            return eventConsumed;
        }
        return 0;
    case kInit:
        if (is(evASLDownloadIsNecessary::eventId)) {
            return m_states->transit(kInit, kDownloadingUpdateKMTSoftware, [this] { runDownload(); });
        }
        if (is(evASLApplicationStarted::eventId)) {
            return m_states->transit(kInit, kDownloadingUpdateKMTSoftware, [this] { sendOrFail(new evASLCommandDone); });
        }
        if (is(evASLCommandFailed::eventId) && m_foot.init.isResolutionReadFailed()) {
            return m_states->transit(kInit, kDownloadingUpdateKMTSoftware, [this] { runDownload(); });
        }
        if (is(evASLCommandFailed::eventId) || is(evASLCommandTimeout::eventId)) return m_states->transit(kInit, kIdle);
        return 0;
    case kDownloadingUpdateKMTSoftware:
        if (is(evASLCommandFailed::eventId)) {
            displayUpdateFailed();
            return eventConsumed;
        }
        if (is(evASLCommandTimeout::eventId)) {
            sendOrFail(new evASLDownloadFailed);
            return eventConsumed;
        }
        if (is(evASLdoStartDownload::eventId)) {
            return m_states->transit(kDownloadingUpdateKMTSoftware, kInit, [this] { runInitKmtFoot(); });
        }
        return 0;
    case kUpdatMode:
        if (is(evASLCommandDone::eventId)) {
            if (m_updateSystemModeRequested) {
                return m_states->transit(kUpdatMode, kStartMode, [this] {
                    m_awaitingSystemModeChange = true;
                    MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeSender::send();
                    m_updateSystemModeRequested = false;
                });
            }
            return m_states->transit(kUpdatMode, kInitializing, [this] { runInitKmtFoot(); });
        }
        if (is(evASLDownloadFailed::eventId)) {
            if (m_updateSystemModeRequested) {
                return m_states->transit(kUpdatMode, kStartMode2, [this] {
                    m_updateAllowed = false;
                    m_awaitingSystemModeChange = true;
                    unlockAndChangeToPreviousMode();
                    m_updateSystemModeRequested = false;
                });
            }
            return m_states->transit(kUpdatMode, kCheckAvailability, [this] { m_updateAllowed = false; });
        }
        return 0;
    case kStartMode:
        if (!is(evASLSystemModeChanged::eventId)) return 0;
        return m_states->transit(kStartMode, kInitializing, [this] {
            m_systemModeLocked = false;
            runInitKmtFoot();
        });
    case kStartMode2:
        if (!is(evASLSystemModeChanged::eventId)) return 0;
        return m_states->transit(kStartMode2, kCheckAvailability);
    default: return 0;
    }
}

}  // namespace ASL
