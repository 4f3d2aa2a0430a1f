/*
 * Carries a key change from the registry of the key to the functions that use it. The first attach
 * for a key makes its registry and puts it in the handler's map; a detach takes the reflector off
 * its list and leaves the registry in place. On a change the registry goes through its plain
 * reflectors and then through a selection of the others, and a reflector that is told stores the
 * state before it asks its delegator, which may run a callback that alters these lists.
 */
#include "machine/VFM/CKeyStateReflector.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "machine/VFM/CKeyCodeHandler.h"
#include "machine/VFM/CKeyCodeMap.h"
#include "machine/VFM/CVirtualFunctionDelegator.h"

namespace VFM {

namespace {

// The start-up keys of the machine controller: calibration and service.
constexpr std::uint16_t kCalibrationFunction = 28;
constexpr std::uint16_t kServiceFunction = 29;

}  // namespace

CKeyStateReflector::CKeyStateReflector(CVirtualFunctionDelegator* delegator, std::uint16_t keyCode,
                                       const CKeyCodeMapEntry& entry)
    : m_entry(entry), m_keyCode(keyCode), m_delegator(delegator)
{
    QEL_ASSERT(delegator != nullptr);
}

bool CKeyStateReflector::keyPressed(std::uint16_t keyCode)
{
    return told(keyCode, true);
}

bool CKeyStateReflector::keyReleased(std::uint16_t keyCode)
{
    return told(keyCode, false);
}

bool CKeyStateReflector::told(std::uint16_t keyCode, bool pressed)
{
    // Both notes come before the question: the delegator reads isPressed() to decide whether it
    // fires, and a nested change during its callback must find the mark already set.
    m_handled = true;
    if (keyCode == m_keyCode) m_pressed = pressed;
    return m_delegator->onVirtualFunction();
}

bool CKeyStateReflector::attach(CKeyStateRegistryMap& registries, CKeyCodeHandler& handler)
{
    // For a key without a registry, operator[] puts a null into the map, and the assignment
    // through this reference fills that same slot.
    CKeyStateReflectorRegistry*& registry = registries[m_keyCode];
    if (registry == nullptr) registry = new CKeyStateReflectorRegistry(m_keyCode, handler);
    return registry->addReflector(this);
}

bool CKeyStateReflector::detach(CKeyStateRegistryMap& registries)
{
    const auto found = registries.find(m_keyCode);
    return found != registries.end() && found->second->removeReflector(this);
}

bool CKeyStateReflector::hasHigherPriority(const CKeyStateReflector* a, const CKeyStateReflector* b)
{
    QEL_ASSERT(a != nullptr && b != nullptr);
    // Strictly greater, so on equal priority select() keeps the reflector that joined earlier.
    return a->m_entry.getPriority() > b->m_entry.getPriority();
}

bool CKeyStateReflector::excludes(const CKeyStateReflector* a, const CKeyStateReflector* b)
{
    QEL_ASSERT(a != nullptr && b != nullptr);
    const std::vector<std::uint16_t>& excluded = a->m_entry.getXorFunctions();
    return std::find(excluded.begin(), excluded.end(), b->m_entry.getVirtualFunctionCode()) != excluded.end();
}

CKeyStateReflectorRegistry::CKeyStateReflectorRegistry(std::uint16_t keyCode, CKeyCodeHandler& handler)
{
    const CKeyCodeMap& map = CKeyCodeMap::getInstance();
    const bool startupKey = map.hasKeyCode(kServiceFunction, keyCode) || map.hasKeyCode(kCalibrationFunction, keyCode);
    handler.subscribeKey(keyCode, startupKey);
}

std::vector<CKeyStateReflector*>& CKeyStateReflectorRegistry::listOf(const CKeyStateReflector* reflector)
{
    QEL_ASSERT(reflector != nullptr);
    // The list is worked out anew for each add and remove, so a reflector is found again as long
    // as its entry's priority does not cross 0 in between.
    return reflector->getEntry().getPriority() > 0 ? m_priority : m_plain;
}

bool CKeyStateReflectorRegistry::addReflector(CKeyStateReflector* reflector)
{
    std::vector<CKeyStateReflector*>& list = listOf(reflector);
    if (std::find(list.begin(), list.end(), reflector) != list.end()) return false;
    list.push_back(reflector);
    return true;
}

bool CKeyStateReflectorRegistry::removeReflector(CKeyStateReflector* reflector)
{
    std::vector<CKeyStateReflector*>& list = listOf(reflector);
    const auto found = std::find(list.begin(), list.end(), reflector);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// Example: A (priority 1) and B (priority 2) are selected and C (priority 3) excludes both. The
// loop does not stop at the first conflict, so C replaces A and then B, giving C twice; tell()
// skips the second by its handled mark.
std::vector<CKeyStateReflector*> CKeyStateReflectorRegistry::select() const
{
    std::vector<CKeyStateReflector*> selection;
    for (CKeyStateReflector* candidate : m_priority) {
        candidate->clearHandled();
        bool conflict = false;
        for (CKeyStateReflector*& chosen : selection) {
            if (!CKeyStateReflector::excludes(candidate, chosen)) continue;
            conflict = true;
            if (CKeyStateReflector::hasHigherPriority(candidate, chosen)) chosen = candidate;
        }
        if (!conflict) selection.push_back(candidate);
    }
    return selection;
}

// The lists are copied: a function that fires may change the registries.
void CKeyStateReflectorRegistry::tell(std::uint16_t keyCode, bool pressed)
{
    const std::vector<CKeyStateReflector*> plain = m_plain;
    for (CKeyStateReflector* reflector : plain) pressed ? reflector->keyPressed(keyCode) : reflector->keyReleased(keyCode);
    // Selected after the plain round, so priority reflectors that its callbacks added or removed
    // are taken into account.
    for (CKeyStateReflector* reflector : select()) {
        if (reflector->isHandled()) continue;
        pressed ? reflector->keyPressed(keyCode) : reflector->keyReleased(keyCode);
    }
}

}  // namespace VFM
