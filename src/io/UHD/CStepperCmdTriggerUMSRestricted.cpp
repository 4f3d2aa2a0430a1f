/*
 * Ties the start of a command to window reports. start either fires at once or parks the callback,
 * which receive then fires on a report from inside the window. m_pendingCallback and m_fired mark
 * the trigger as in use and hold back a change of window until cancel, which onCmdFinished also
 * runs.
 */
#include "io/UHD/CStepperCmdTriggerUMSRestricted.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "io/UHD/TraceChannel.h"

namespace UHD {

CStepperCmdTriggerUMSRestricted::CStepperCmdTriggerUMSRestricted(const std::string& window) : m_window(window)
{
    registerWindow(m_window, 0);
}

void CStepperCmdTriggerUMSRestricted::start(IStepperCmd* command, IStepperCmdTriggerCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    const std::int32_t requested = command != nullptr ? command->getCalculatedTimeUs() : 0;
    m_requestedTimeUs = requested > 0 ? static_cast<std::uint32_t>(requested) : 0;
    // Only a longer request is sent. With an own minimum of 30000 us, a command of 45000 us raises
    // it and one of 20000 us sends nothing.
    if (m_requestedTimeUs > 0 && m_requestedTimeUs > m_minWindowTimeUs) sendMinimum(m_requestedTimeUs);
    if (canFire()) {
        fire();
        callback->onTriggered();
    } else {
        m_pendingCallback = callback;
    }
}

bool CStepperCmdTriggerUMSRestricted::canFire()
{
    return m_inWindow && UMSI::CMsgUMSDriveState::getLastState() != 1;
}

void CStepperCmdTriggerUMSRestricted::receive(const UMSI::CMsgUMSPositionWindowReached& report)
{
    if (!m_pendingWindow.empty() && report.getWindowName() == m_pendingWindow) {
        // While in use, the new window's reports are only stored for cancel to adopt. Otherwise
        // the switch happens here, and the same report goes on below as one for the current
        // window.
        if (m_pendingCallback != nullptr || m_fired) {
            m_pendingInWindow = report.getInWindow();
            if (report.getWindowTimeUs() >= 0) {
                m_pendingWindowTimeUs = std::min(report.getWindowTimeUs(), kMaxWindowTimeUs);
            }
        } else {
            unregisterWindow(m_window);
            m_window = m_pendingWindow;
            m_pendingWindow.clear();
        }
    }
    if (report.getWindowName() != m_window) return;
    // A negative time leaves the stored one unchanged; 250000 is stored as 200000.
    if (report.getWindowTimeUs() >= 0) m_windowTimeUs = std::min(report.getWindowTimeUs(), kMaxWindowTimeUs);
    m_inWindow = report.getInWindow();
    if (m_inWindow && m_pendingCallback != nullptr) {
        fire();
        if (m_notifier) m_notifier(true);
        IStepperCmdTriggerCB* callback = m_pendingCallback;
        // Cleared before the call, so that a callback parked during onTriggered is not wiped out
        // and the next report does not fire the same command again.
        m_pendingCallback = nullptr;
        callback->onTriggered();
    }
    if (!m_inWindow && m_fired) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Stepper is still moving since ",
                  sinceFireUs(), " us BUT window has been left! Window: ", m_window);
    }
}

void CStepperCmdTriggerUMSRestricted::onCmdFinished(IStepperCmd*)
{
    if (!m_inWindow && m_fired) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Stepper used ", sinceFireUs(),
                  " us and finished out of Window: ", m_window);
    }
    // Must come before cancel, which clears m_fired. A command that finishes without having fired
    // gives no notification.
    if (m_notifier && m_fired) m_notifier(false);
    cancel();
}

void CStepperCmdTriggerUMSRestricted::cancel()
{
    m_fired = false;
    m_pendingCallback = nullptr;
    if (m_requestedTimeUs > 0) {
        // Sent before the switch below, because sendMinimum addresses m_window, the window whose
        // minimum was raised.
        if (m_requestedTimeUs > m_minWindowTimeUs) sendMinimum(m_minWindowTimeUs);
        m_requestedTimeUs = 0;
    }
    if (!m_pendingWindow.empty()) {
        unregisterWindow(m_window);
        m_window = m_pendingWindow;
        // Adopts what was last reported for the new window, or outside and 0 if nothing was.
        m_inWindow = m_pendingInWindow;
        m_windowTimeUs = m_pendingWindowTimeUs;
        m_pendingWindow.clear();
    }
}

void CStepperCmdTriggerUMSRestricted::setWindow(const std::string& window)
{
    if (window == m_window) return;
    if (!m_pendingWindow.empty() && m_pendingWindow != window) unregisterWindow(m_pendingWindow);
    if (window == m_pendingWindow) return;
    // The old window stays registered so that a running command is still followed. getWindow
    // returns the old name until receive or cancel makes the switch.
    m_pendingWindow = window;
    if (!window.empty()) {
        m_pendingInWindow = false;
        m_pendingWindowTimeUs = 0;
        registerWindow(window, m_minWindowTimeUs);
    }
}

void CStepperCmdTriggerUMSRestricted::setMinWindowTime(std::uint32_t minTimeUs)
{
    if (minTimeUs == m_minWindowTimeUs) return;
    m_minWindowTimeUs = minTimeUs;
    // A running command keeps its longer request. With 45000 us requested, lowering the own
    // minimum from 50000 to 30000 sends 45000, and cancel later sends 30000.
    sendMinimum(std::max(m_minWindowTimeUs, m_requestedTimeUs));
}

void CStepperCmdTriggerUMSRestricted::fire()
{
    m_fired = true;
    OSSI::IOSServiceMGR::getTimeStamp(m_fireTime);
}

void CStepperCmdTriggerUMSRestricted::sendMinimum(std::uint32_t minTimeUs)
{
    send(minTimeUs, m_window, true);
}

std::int32_t CStepperCmdTriggerUMSRestricted::sinceFireUs() const
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    return OSSI::IOSServiceMGR::getElapsedMicroseconds(m_fireTime, now);
}

}  // namespace UHD
