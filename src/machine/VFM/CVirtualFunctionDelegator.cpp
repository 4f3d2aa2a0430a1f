/*
 * Turns the state of a function's keys into calls of its top callback. The constructor makes one
 * reflector for each key code; they join the registries with the first callback and leave them
 * with the last, and in between they call onVirtualFunction() on each change they are told of.
 */
#include "machine/VFM/CVirtualFunctionDelegator.h"

#include <algorithm>

#include "machine/VFM/CKeyCodeHandler.h"
#include "machine/VFM/CKeyCodeMap.h"

namespace VFM {

CVirtualFunctionDelegator::CVirtualFunctionDelegator(const CKeyCodeMapEntry& entry, CKeyStateRegistryMap& registries,
                                                     CKeyCodeHandler& handler)
    : m_entry(entry), m_registries(registries), m_handler(handler)
{
    for (std::uint16_t keyCode : entry.getKeyCodes()) {
        m_reflectors.push_back(std::make_unique<CKeyStateReflector>(this, keyCode, entry));
    }
}

CVirtualFunctionDelegator::~CVirtualFunctionDelegator() = default;

void CVirtualFunctionDelegator::addCallback(VFMI::IVirtualFunctionCB* callback)
{
    m_callbacks.push_back(callback);
    if (m_callbacks.size() != 1) return;
    for (const auto& reflector : m_reflectors) {
        if (!reflector->attach(m_registries, m_handler)) break;
    }
}

bool CVirtualFunctionDelegator::removeCallback(VFMI::IVirtualFunctionCB* callback)
{
    if (m_callbacks.empty()) return true;
    const auto found = std::find(m_callbacks.rbegin(), m_callbacks.rend(), callback);
    // The search runs from the top, so of [a, b, a] removing a leaves [a, b]. The base() of the
    // next reverse position is the forward iterator to the found element.
    if (found != m_callbacks.rend()) m_callbacks.erase(std::next(found).base());
    if (!m_callbacks.empty()) return true;
    bool left = true;
    for (const auto& reflector : m_reflectors) {
        left = reflector->detach(m_registries);
        if (!left) break;
    }
    return left;
}

bool CVirtualFunctionDelegator::keysFire() const
{
    if (m_reflectors.empty()) return false;
    // A single key with activation on release fires when isPressed() is false; with several keys
    // that setting is not looked at.
    if (m_reflectors.size() == 1) return m_reflectors.front()->isPressed() == m_entry.isActivationOnPressed();
    return std::all_of(m_reflectors.begin(), m_reflectors.end(), [](const auto& r) { return r->isPressed(); });
}

bool CVirtualFunctionDelegator::onVirtualFunction()
{
    if (!keysFire() || m_callbacks.empty()) return false;
    CKeyCodeHandler::playAudioFeedback(m_reflectors.front()->isPressed() ? 1 : 0);
    return m_callbacks.back()->onVirtualFunction();
}

}  // namespace VFM
