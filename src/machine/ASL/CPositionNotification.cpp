/*
 * Registers one named main-shaft window on start, removes it on stop, and in between passes its
 * notices to the callback.
 */
#include "machine/ASL/CPositionNotification.h"

#include "machine/ASL/SpeedFilters/IKMTSpeedCalculation.h"

namespace ASL {

CPositionNotification::CPositionNotification(IPositionNotificationCB* callback, std::uint16_t index, std::string windowName)
    : m_callback(callback), m_index(index), m_windowName(std::move(windowName))
{
    setDirectDelivery(true);
}

void CPositionNotification::start()
{
    registerWindow(m_windowName, 0);
}

void CPositionNotification::stop()
{
    unregisterWindow(m_windowName);
}

void CPositionNotification::receive(const UMSI::CMsgUMSPositionWindowReached& message)
{
    // The index tells the callback which notifier reports; without a callback the notice is
    // dropped.
    if (m_callback != nullptr) m_callback->onPositionChanged(m_index, message.getInWindow());
}

}  // namespace ASL
