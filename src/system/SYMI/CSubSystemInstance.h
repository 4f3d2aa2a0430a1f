// The instance slot of a manager interface package: the one rule behind every package's
// manager setter (setInstance, setThreadOwner, registerSubSystem) and getter. The setter
// stores the manager once and registers it with the system manager; the getter reports the
// lookup to the system manager, which orders the subsystems by these relations while it
// resolves them. A manager's destructor clears the slot, so later lookups find no manager.
//
//     namespace { constinit SYMI::CSubSystemInstance<CFooMGR> s_instance; }
//     void CFooMGR::setInstance(CFooMGR* manager) { s_instance.set(manager); }
//     CFooMGR* CFooMGR::getInstance() { return s_instance.get(); }
//     CFooMGR::~CFooMGR() { s_instance.clear(this); }
#pragma once

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace SYMI {

class ISubSystemMGR;

// Registers the manager as a subsystem with the system manager (a failed check when there is
// none).
void registerSubSystem(ISubSystemMGR* manager);
// Tells the system manager, when there is one, that the manager was looked up.
void reportRelation(ISubSystemMGR* manager);

template <class Manager>
class CSubSystemInstance {
public:
    constexpr CSubSystemInstance() = default;

    // A failed check for a null manager or when one is set.
    void set(Manager* manager)
    {
        install(manager);
        registerSubSystem(manager);
    }
    // As set, without registering the manager with the system manager.
    void install(Manager* manager)
    {
        QEL_ASSERT(manager != nullptr);
        Manager* none = nullptr;
        const bool stored = m_manager.compare_exchange_strong(none, manager);
        QEL_ASSERT(stored);
    }
    // The manager, or null when none is set.
    Manager* get() const
    {
        Manager* manager = m_manager.load(std::memory_order_acquire);
        if (manager != nullptr) reportRelation(manager);
        return manager;
    }
    // The manager, or null, without reporting a lookup: for hooks that run on any thread.
    Manager* find() const { return m_manager.load(std::memory_order_acquire); }
    // Forgets the manager when it is the one set.
    void clear(Manager* manager)
    {
        Manager* expected = manager;
        m_manager.compare_exchange_strong(expected, nullptr);
    }

private:
    std::atomic<Manager*> m_manager{nullptr};
};

}  // namespace SYMI
