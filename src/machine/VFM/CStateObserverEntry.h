// A state observer inside one key-code handler: one function enters the state, another leaves
// it. The entry passes each on once: a repeated enter without a leave in between (or a leave
// without an enter) is not passed on. The triggers are the callbacks registered for the two
// functions.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/VFMI/VirtualFunctionCallbacks.h"

namespace VFM {

class CStateObserverEntry : public VFMI::IStateObserver {
public:
    explicit CStateObserverEntry(VFMI::IStateObserver& observer) : m_observer(observer) {}

    void onStateEntered(std::uint16_t enterCode) override;
    void onStateLeft(std::uint16_t leaveCode) override;
    // True when the code was not recorded yet (it is now).
    bool addEnterCode(std::uint16_t code) { return addOnce(m_enterCodes, code); }
    bool addLeaveCode(std::uint16_t code) { return addOnce(m_leaveCodes, code); }

private:
    static bool addOnce(std::vector<std::uint16_t>& codes, std::uint16_t code);

    bool m_entered = false;
    VFMI::IStateObserver& m_observer;
    std::vector<std::uint16_t> m_enterCodes;
    std::vector<std::uint16_t> m_leaveCodes;
};

class CStateChangeTrigger : public VFMI::CVirtualFunctionCB {
public:
    CStateChangeTrigger(std::uint16_t code, CStateObserverEntry& entry) : m_code(code), m_entry(entry) {}
    CStateObserverEntry& getEntry() const { return m_entry; }

protected:
    std::uint16_t m_code;
    CStateObserverEntry& m_entry;
};

class CStateEnterTrigger : public CStateChangeTrigger {
public:
    using CStateChangeTrigger::CStateChangeTrigger;
    bool onVirtualFunction() override
    {
        m_entry.onStateEntered(m_code);
        return true;
    }
};

class CStateExitTrigger : public CStateChangeTrigger {
public:
    using CStateChangeTrigger::CStateChangeTrigger;
    bool onVirtualFunction() override
    {
        m_entry.onStateLeft(m_code);
        return true;
    }
};

}  // namespace VFM
