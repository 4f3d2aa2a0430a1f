// The key path inside one key-code handler. Each key the handler watches has a registry
// (CKeyStateReflectorRegistry), which subscribes the handler to the key and hands every change
// of it to the reflectors of the functions that use the key; each reflector
// (CKeyStateReflector) mirrors its key for one function and asks the function's delegator
// whether it fires.
//
// A registry tells its priority-0 reflectors every change; of the others it tells a selection:
// walking them in the order they joined, a later reflector that excludes an earlier one in the
// selection ("XOR_Functions") takes its place when its priority is higher and is left out
// otherwise. Only the later reflector's exclusions count.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace VFM {

class CKeyCodeHandler;
class CKeyCodeMapEntry;
class CKeyStateReflectorRegistry;
class CVirtualFunctionDelegator;

using CKeyStateRegistryMap = std::map<std::uint16_t, CKeyStateReflectorRegistry*>;

class CKeyStateReflector {
public:
    // A missing delegator is a failed check.
    CKeyStateReflector(CVirtualFunctionDelegator* delegator, std::uint16_t keyCode, const CKeyCodeMapEntry& entry);

    // Marks the reflector told, notes its own key's state and asks the delegator; its answer.
    bool keyPressed(std::uint16_t keyCode);
    bool keyReleased(std::uint16_t keyCode);
    // Joins the registry of its key, made when the handler has none; false when it is in it.
    bool attach(CKeyStateRegistryMap& registries, CKeyCodeHandler& handler);
    // Leaves the registry of its key; false when there is none or it is not in it.
    bool detach(CKeyStateRegistryMap& registries);

    // a's priority is greater than b's (missing reflectors are a failed check).
    static bool hasHigherPriority(const CKeyStateReflector* a, const CKeyStateReflector* b);
    // a's exclusions name b's function (missing reflectors are a failed check).
    static bool excludes(const CKeyStateReflector* a, const CKeyStateReflector* b);

    bool isHandled() const { return m_handled; }
    void clearHandled() { m_handled = false; }
    bool isPressed() const { return m_pressed; }
    std::uint16_t getKeyCode() const { return m_keyCode; }
    const CKeyCodeMapEntry& getEntry() const { return m_entry; }

private:
    bool told(std::uint16_t keyCode, bool pressed);

    bool m_handled = false;
    const CKeyCodeMapEntry& m_entry;
    std::uint16_t m_keyCode;
    bool m_pressed = false;
    CVirtualFunctionDelegator* m_delegator;
};

class CKeyStateReflectorRegistry {
public:
    // Subscribes the handler to the key; a key of the start-up functions 28 and 29 is reported
    // at once when it is held already.
    CKeyStateReflectorRegistry(std::uint16_t keyCode, CKeyCodeHandler& handler);
    CKeyStateReflectorRegistry(const CKeyStateReflectorRegistry&) = delete;
    CKeyStateReflectorRegistry& operator=(const CKeyStateReflectorRegistry&) = delete;

    // False when it is in its list already (a null reflector is a failed check).
    bool addReflector(CKeyStateReflector* reflector);
    // False when it is not in its list (a null reflector is a failed check).
    bool removeReflector(CKeyStateReflector* reflector);
    void keyPressed(std::uint16_t keyCode) { tell(keyCode, true); }
    void keyReleased(std::uint16_t keyCode) { tell(keyCode, false); }

    // The priority reflectors that hear a change now, in order.
    std::vector<CKeyStateReflector*> select() const;

private:
    std::vector<CKeyStateReflector*>& listOf(const CKeyStateReflector* reflector);
    void tell(std::uint16_t keyCode, bool pressed);

    std::vector<CKeyStateReflector*> m_plain;
    std::vector<CKeyStateReflector*> m_priority;
};

}  // namespace VFM
