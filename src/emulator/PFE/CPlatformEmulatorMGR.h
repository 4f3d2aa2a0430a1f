// The platform emulator's manager in its least form: until the expression namespace is read,
// it provides the emulated points the rest of the system cannot start without, registered with
// the I/O-point manager for its lifetime: the digital input "diPowerDownDetection" (value 0).
// "IO_WatchDog" stays absent, as it is in this system.
#pragma once

#include <memory>
#include <vector>

namespace PFE {

class CDigitalInputPoint;

class CPlatformEmulatorMGR {
public:
    // Creates the manager once (a failed check when it exists); needs the I/O-point manager.
    static void create();
    // Unregisters the points and deletes the manager; a failed check when none exists.
    static void destroy();
    // The manager, or null.
    static CPlatformEmulatorMGR* getInstance();

    // The emulated digital input of that name, or null.
    CDigitalInputPoint* findDigitalInput(const char* pointId) const;

private:
    CPlatformEmulatorMGR();
    ~CPlatformEmulatorMGR();
    CPlatformEmulatorMGR(const CPlatformEmulatorMGR&) = delete;
    CPlatformEmulatorMGR& operator=(const CPlatformEmulatorMGR&) = delete;

    std::vector<std::unique_ptr<CDigitalInputPoint>> m_digitalInputs;
};

}  // namespace PFE
