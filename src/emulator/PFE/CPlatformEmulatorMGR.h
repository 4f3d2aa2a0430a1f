// The platform emulator's manager in its least form. It provides the emulated points the rest
// of the system cannot start without, registered with the I/O-point manager for its lifetime:
// the digital input "diPowerDownDetection" (value 0); "IO_WatchDog" stays absent, as it is in
// this system. And it loads the expression namespace that the class catalogue names
// ("ExpressionNamespace": "D\B" gives the file "V:\D\B1.xml") on the emulator's thread (thread
// owner "PFE", priority 15), before it returns; a namespace that is refused is reported and
// dropped, and the emulator runs without it. In the emulator's initialisation step its
// operating items announce themselves (initializeItems).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "system/SYMI/CConfirmationToken.h"

namespace PFE {

class CDigitalInputPoint;
class CExpressionNamespace;

class CPlatformEmulatorMGR {
public:
    static constexpr std::uint32_t defaultPriority = 15;

    // Creates the manager once (a failed check when it exists); needs the I/O-point manager.
    // Loads the namespace when a thread manager exists.
    static void create();
    // Deletes the namespace on its thread, unregisters the points and deletes the manager; a
    // failed check when none exists.
    static void destroy();
    // The manager, or null.
    static CPlatformEmulatorMGR* getInstance();

    // The emulated digital input of that name, or null.
    CDigitalInputPoint* findDigitalInput(const char* pointId) const;
    // The loaded namespace, or null.
    CExpressionNamespace* getNamespace() const { return m_namespace.get(); }
    // The item pass of the namespace with copies of the token (nothing without a namespace).
    void initializeItems(SYMI::CConfirmationTokenPtr token);

private:
    class CEmulatorThread;
    class CThreadOwnerConfiguration;

    CPlatformEmulatorMGR();
    ~CPlatformEmulatorMGR();
    CPlatformEmulatorMGR(const CPlatformEmulatorMGR&) = delete;
    CPlatformEmulatorMGR& operator=(const CPlatformEmulatorMGR&) = delete;

    // On the emulator's thread.
    void loadNamespace();

    std::vector<std::unique_ptr<CDigitalInputPoint>> m_digitalInputs;
    std::unique_ptr<CThreadOwnerConfiguration> m_owner;
    // Deleted by the framework after its last job.
    CEmulatorThread* m_thread = nullptr;
    std::unique_ptr<CExpressionNamespace> m_namespace;
};

}  // namespace PFE
