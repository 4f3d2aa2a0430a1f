// One virtual function inside one key-code handler: the reflectors of its keys and the stack of
// callbacks registered for it. The reflectors join their keys' registries while at least one
// callback is registered. When a key change makes the function fire (its one key reaches the
// state "ActivationOnPressed" names, or all of its several keys are held), the key click is
// played and the top callback alone is called; those below it wait until it is removed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "machine/VFM/CKeyStateReflector.h"
#include "interfaces/VFMI/VirtualFunctionCallbacks.h"

namespace VFM {

class CKeyCodeHandler;
class CKeyCodeMapEntry;

class CVirtualFunctionDelegator : public VFMI::IVirtualFunctionCB {
public:
    CVirtualFunctionDelegator(const CKeyCodeMapEntry& entry, CKeyStateRegistryMap& registries, CKeyCodeHandler& handler);
    ~CVirtualFunctionDelegator() override;
    CVirtualFunctionDelegator(const CVirtualFunctionDelegator&) = delete;
    CVirtualFunctionDelegator& operator=(const CVirtualFunctionDelegator&) = delete;

    // Pushes the callback; the first one lets the reflectors join their registries.
    void addCallback(VFMI::IVirtualFunctionCB* callback);
    // Takes the callback out wherever it stands; the last one lets the reflectors leave. False
    // when a reflector was not in its registry.
    bool removeCallback(VFMI::IVirtualFunctionCB* callback);

    // A key of the function changed: fires when the keys say so; the top callback's answer.
    bool onVirtualFunction() override;
    std::int32_t getDelegatorIndex() const override { return 0; }
    void setDelegatorIndex(std::int32_t) override {}

    const CKeyCodeMapEntry& getEntry() const { return m_entry; }
    std::size_t getCallbackCount() const { return m_callbacks.size(); }

private:
    bool keysFire() const;

    const CKeyCodeMapEntry& m_entry;
    CKeyStateRegistryMap& m_registries;
    std::vector<std::unique_ptr<CKeyStateReflector>> m_reflectors;
    CKeyCodeHandler& m_handler;
    std::vector<VFMI::IVirtualFunctionCB*> m_callbacks;
};

}  // namespace VFM
