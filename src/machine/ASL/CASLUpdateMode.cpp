// The firmware-update mode of CASL: when the foot initialisation reports that a download is
// necessary, the machine is brought into the update sub-mode through the machine controller,
// the system mode is locked, the initialisation and the download run, and afterwards the mode
// is unlocked and the previous one restored. A failed update shows the update-failed box
// (answer 1 retries, 0 gives up); after a failure the next necessary download shows the
// remove-foot box instead, until the foot has been seen absent once. The rows are in
// CASLChart.cpp, their guards and actions here.
#include "machine/ASL/CASL.h"

#include "framework/OXF/OMStatechart.h"
#include "machine/ASL/ASLEvents.h"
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
    if (!inUpdatableMode()) return;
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

bool CASL::isResolutionReadFailed() const
{
    return m_foot.init.isResolutionReadFailed();
}

void CASL::postStart()
{
    sendOrFail(new evASLDoStart);
}

void CASL::postCommandDone()
{
    sendOrFail(new evASLCommandDone);
}

void CASL::postDownloadFailed()
{
    sendOrFail(new evASLDownloadFailed);
}

void CASL::requestUpdateSystemModeAgain()
{
    m_updateRequestRefused = false;
    requestUpdateSystemMode();
}

void CASL::leaveUpdateSubMode()
{
    m_awaitingSystemModeChange = true;
    MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeSender::send();
    m_updateSystemModeRequested = false;
}

void CASL::giveUpUpdateSubMode()
{
    m_updateAllowed = false;
    m_awaitingSystemModeChange = true;
    unlockAndChangeToPreviousMode();
    m_updateSystemModeRequested = false;
}

void CASL::clearUpdateWaits()
{
    m_awaitingSystemModeChange = false;
    m_updateRequestRefused = false;
}

}  // namespace ASL
