/*
 * Keeps a value that one side sets and the other reads or follows through a callback. Reading
 * takes no lock, as the value is atomic.
 */
#include "emulator/PFE/CDigitalInputPoint.h"

#include "io/IOPI/IInterruptCB.h"

namespace PFE {

CDigitalInputPoint::CDigitalInputPoint(const std::string& pointId, const std::string& description)
    : m_pointId(pointId), m_description(description)
{
}

void CDigitalInputPoint::setInputValue(std::int32_t value)
{
    // The exchange stores and compares in one step, so setting 1 twice calls back once.
    if (m_value.exchange(value) == value) return;
    std::lock_guard lock(m_callbackLock);
    // Called with the lock held: the callback must not set or remove callbacks here, as the mutex
    // isn't recursive.
    if (m_callback != nullptr) m_callback->onInterrupt();
}

bool CDigitalInputPoint::disable()
{
    return true;
}

bool CDigitalInputPoint::enable()
{
    return true;
}

bool CDigitalInputPoint::startup()
{
    return true;
}

bool CDigitalInputPoint::getValue(std::int32_t& value)
{
    value = m_value.load();
    return true;
}

bool CDigitalInputPoint::setInterruptCB(IOPI::IInterruptCB* callback)
{
    std::lock_guard lock(m_callbackLock);
    m_callback = callback;
    return true;
}

void CDigitalInputPoint::removeInterruptCB(IOPI::IInterruptCB* callback)
{
    std::lock_guard lock(m_callbackLock);
    // A callback set by someone else since then stays.
    if (m_callback == callback) m_callback = nullptr;
}

}  // namespace PFE
