// The operating-items window's manager: one or none for the process, made by the program entry
// only when the registry value "DisplayItems" under "Software\Halvorn\Qel\PFGWin32" is not 0
// (a missing value is created as 0). It is no subsystem manager: it takes no part in the
// system's steps. Made, it is a thread owner "PFGWin32" on the window thread, starts the
// operating-items thread and waits until the environment exists on the window thread; from
// then on every item the emulator describes gets its control (COperatingItemControl).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/THMI/IThreadOwner.h"

namespace PFGWin32 {

class CGuiEnvironment;
class CGuiEnvironmentCreator;
class COperatingItemsThread;

class CPlatformEmulatorStandardGuiMGR {
public:
    static constexpr const char* registryKey = "Software\\Halvorn\\Qel\\PFGWin32";
    static constexpr const char* displayItemsName = "DisplayItems";

    class CPFGWin32ThreadOwnerConfiguration : public THMI::IThreadOwner {
    public:
        static constexpr std::uint32_t defaultPriority = 30;
        std::string getName() const override { return "PFGWin32"; }
        bool runsOnWindowThread() const override { return true; }
        std::uint32_t getPriority() const override { return defaultPriority; }
    };

    // Nothing when "DisplayItems" is 0; a second manager is a failed check.
    static void create();
    // The environment, the operating-items thread with its windows and the controls go with it.
    static void destroy();
    static CPlatformEmulatorStandardGuiMGR* getInstance();

    // Opens or creates the key; a value that cannot be read is written as 0. True when the
    // value read is not 0; false also when the key cannot be opened.
    static bool isDisplayItemsEnabled();

    COperatingItemsThread& getItemsThread() { return *m_itemsThread; }
    CGuiEnvironment* getEnvironment() const;

private:
    CPlatformEmulatorStandardGuiMGR();
    ~CPlatformEmulatorStandardGuiMGR();

    std::unique_ptr<CPFGWin32ThreadOwnerConfiguration> m_configuration;
    std::unique_ptr<COperatingItemsThread> m_itemsThread;
    std::unique_ptr<CGuiEnvironmentCreator> m_creator;
};

}  // namespace PFGWin32
