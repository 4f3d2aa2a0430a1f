/*
 * Filters repeated state changes before they reach the observer and records function codes without
 * duplicates.
 */
#include "machine/VFM/CStateObserverEntry.h"

#include <algorithm>

namespace VFM {

void CStateObserverEntry::onStateEntered(std::uint16_t enterCode)
{
    if (m_entered) return;
    // Set before the call, so an enter raised from inside the observer already counts as a repeat.
    m_entered = true;
    m_observer.onStateEntered(enterCode);
}

void CStateObserverEntry::onStateLeft(std::uint16_t leaveCode)
{
    if (!m_entered) return;
    m_entered = false;
    m_observer.onStateLeft(leaveCode);
}

bool CStateObserverEntry::addOnce(std::vector<std::uint16_t>& codes, std::uint16_t code)
{
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) return false;
    codes.push_back(code);
    return true;
}

}  // namespace VFM
