/*
 * Resolves window names through the manager and forwards registrations and limits to the window
 * found. The manager is a plain pointer that setManager must supply first: registerWindow asserts
 * it, while the limit setters return silently without it.
 */
#include "machine/UMS/CWindowCB.h"

#include "framework/TCSI/Assertion.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CWindowEncoderManager.h"

namespace UMS {

CWindowCB::~CWindowCB()
{
    // The manager may already be gone, so isCurrent checks the pointer before it is used.
    if (m_manager != nullptr && CWindowEncoderManager::isCurrent(m_manager)) m_manager->forget(this);
}

CManager2Encoder* CWindowCB::registerWindow(const std::string& windowName, bool add, bool notifyNow,
                                            UMSI::CWindow2ReceiverList* targets)
{
    QEL_ASSERT(m_manager != nullptr);
    CManager2Encoder* window = m_manager->getWindow(windowName);
    if (window == nullptr) return nullptr;
    return registerOnWindow(window, add, notifyNow, targets);
}

CManager2Encoder* CWindowCB::registerOnWindow(CManager2Encoder* window, bool add, bool notifyNow,
                                              UMSI::CWindow2ReceiverList* targets)
{
    if (window == nullptr) return nullptr;
    if (!add) {
        window->unregisterCB(this);
        return nullptr;
    }
    // Set before registerCB, so a notification made at registration already has the new receivers;
    // a null list leaves the window's present one alone.
    if (targets != nullptr) window->setTargetList(targets);
    window->registerCB(this, notifyNow);
    return window;
}

void CWindowCB::setMaxSpeed(const std::string& windowName, std::uint32_t speed, bool useBrake)
{
    if (m_manager == nullptr) return;
    if (CManager2Encoder* window = m_manager->getWindow(windowName)) window->setMaxSpeed(speed, useBrake);
}

void CWindowCB::setMinWindowTime(const std::string& windowName, std::uint32_t timeUs, bool useBrake)
{
    if (m_manager == nullptr) return;
    if (CManager2Encoder* window = m_manager->getWindow(windowName)) window->setMinWindowTime(timeUs, useBrake, false);
}

}  // namespace UMS
