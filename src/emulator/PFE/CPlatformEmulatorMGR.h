// The platform emulator's holder, one for the process. The program entry creates it after the
// I/O-point manager and the thread manager and before the system manager: it gives the
// emulator its thread (thread owner "PFE", priority 15, not shareable) and returns only when
// the emulator has loaded its namespace, so every emulated point is registered before any
// subsystem manager exists. At shut-down, after the system manager has ended, the entry
// destroys it.
#pragma once

#include <cstdint>
#include <memory>

#include "system/SYMI/CConfirmationToken.h"

namespace PFE {

class CExpressionNamespace;
class CPlatformEmulator;

class CPlatformEmulatorMGR {
public:
    static constexpr std::uint32_t defaultPriority = 15;

    // Creates the holder once (a failed check when it exists); needs the thread manager.
    static void create();
    // Ends the emulator and deletes the holder; a failed check when none exists.
    static void destroy();
    // The holder, or null.
    static CPlatformEmulatorMGR* getInstance();

    // The emulator's namespace, or null.
    CExpressionNamespace* getNamespace() const;
    CPlatformEmulator& getEmulator() const { return *m_emulator; }
    // The item pass of the namespace with copies of the token; the own copy goes on return.
    void initializeItems(SYMI::CConfirmationTokenPtr token);

private:
    class CPFEThreadOwnerConfiguration;

    CPlatformEmulatorMGR();
    ~CPlatformEmulatorMGR();
    CPlatformEmulatorMGR(const CPlatformEmulatorMGR&) = delete;
    CPlatformEmulatorMGR& operator=(const CPlatformEmulatorMGR&) = delete;

    void createEmulator();

    std::unique_ptr<CPFEThreadOwnerConfiguration> m_owner;
    // Deleted by the framework on its thread after shutdown.
    CPlatformEmulator* m_emulator = nullptr;
};

}  // namespace PFE
