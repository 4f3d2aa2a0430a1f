// The shape of an interface package's manager interface: a subsystem manager whose name is the
// package's three-letter code, installed once by its implementation. setInstance stores the
// manager (a failed check for null or a second one) and registers it with the system manager;
// getInstance gives it, or null, and reports the lookup to the system manager. The
// implementation's destruction empties the slot.
//
// Header, in the interface package:
//
//     class IFooMGR : public SYMI::TManagerInterface<IFooMGR> {
//     public:
//         static constexpr const char* code = "FOO";
//         virtual IFoo* getFoo() = 0;  // what the package adds after the base's operations
//     };
//
// The interface needs no source file of its own.
#pragma once

#include <atomic>
#include <string>

#include "system/SYMI/CSubSystemInstance.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace SYMI {

template <class Self>
class TManagerInterface : public ISubSystemMGR {
public:
    static void setInstance(Self* manager)
    {
        s_slot.set(manager);
        s_installed.store(manager, std::memory_order_release);
    }
    static Self* getInstance() { return s_slot.get(); }
    // The manager, or null, without reporting a lookup: for hooks that run on any thread.
    static Self* findInstance() { return s_slot.find(); }

    std::string getName() const override { return Self::code; }

protected:
    // Installs with setInstance's checks but registers nothing: for interfaces that offer it.
    static void installUnregistered(Self* manager)
    {
        s_slot.install(manager);
        s_installed.store(manager, std::memory_order_release);
    }

    // Compares as this base: the manager's own part is gone by now.
    ~TManagerInterface() override
    {
        const TManagerInterface* self = this;
        if (s_installed.compare_exchange_strong(self, nullptr)) s_slot.clear(s_slot.find());
    }

private:
    static inline constinit CSubSystemInstance<Self> s_slot;
    // The installed manager as this base, taken while it was whole.
    static inline constinit std::atomic<const TManagerInterface*> s_installed{nullptr};
};

}  // namespace SYMI
