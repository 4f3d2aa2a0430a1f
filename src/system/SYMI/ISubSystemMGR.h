// The base of every subsystem manager: the steps through which the system manager's runner
// takes the manager through start-up, run-mode changes and shut-down, with the defaults a
// manager inherits, and the run-mode dispatcher. A manager never calls its own steps: its
// runner calls each one once per occasion, on the manager's own thread.
//
// A manager supplies its name and priority (thread owner), doCreateSubSystem,
// doResolveRelations, doReadConfiguration, doInitialize and doTerminate; it overrides any
// other step it needs. Token steps are done when the last copy of the token is released:
//
//     class CFooMGR : public SYMI::ISubSystemMGR {
//     public:
//         std::string getName() const override { return "FOO"; }
//         std::uint32_t getPriority() const override { return 20; }
//         void doCreateSubSystem() override { ... }
//         bool doResolveRelations() override { m_bar = CBarMGR::getInstance(); return m_bar; }
//         bool doReadConfiguration() override { return true; }
//         void doInitialize(SYMI::CConfirmationTokenPtr token) override { m_ready = token; }
//         void doTerminate() override { ... }
//     };
//
// An override of one overload of a step hides the others in the derived class; add
// "using ISubSystemMGR::doPrepareModeChange;" (and so on) where a manager calls them itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/THMI/IThreadOwner.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/RunModes.h"

namespace SYMI {

class ISubSystemMGR : public THMI::IThreadOwner {
public:
    using TokenPtr = CConfirmationTokenPtr;

    ISubSystemMGR();
    // Unregisters the manager from the thread manager.
    ~ISubSystemMGR() override;
    ISubSystemMGR(const ISubSystemMGR&) = delete;
    ISubSystemMGR& operator=(const ISubSystemMGR&) = delete;

    // Defaults: a step that takes a token and keeps no copy confirms when it returns.
    virtual void doCalibrate(TokenPtr token);
    virtual void doCreateSubSystem() = 0;
    // The runner leaves its running state, for shut-down or because of a fatal error.
    virtual void doDeactivate();
    virtual void doEnterEmbroidery(TokenPtr token);
    virtual void doEnterEmbroidery(ESYMISubModes subMode, TokenPtr token);
    virtual void doEnterProductionTest(ESYMISubModes subMode, TokenPtr token);
    virtual void doEnterSerger(ESYMISubModes subMode, TokenPtr token);
    virtual void doEnterService(ESYMISubModes subMode, TokenPtr token);
    virtual void doEnterSetup(ESYMISubModes subMode, TokenPtr token);
    virtual void doEnterSewing(TokenPtr token);
    virtual void doEnterSewing(ESYMISubModes subMode, TokenPtr token);
    virtual void doEnterStitchRegulator(TokenPtr token);
    virtual void doEnterStitchRegulator(ESYMISubModes subMode, TokenPtr token);
    virtual void doEnterUICalibration(TokenPtr token);
    virtual void doEnterUICalibration(ESYMISubModes subMode, TokenPtr token);
    virtual void doInitialize(TokenPtr token) = 0;
    virtual void doPostCalibrate(TokenPtr token);
    virtual void doPrepareModeChange(TokenPtr token);
    virtual void doPrepareModeChange();
    virtual void doPrepareModeChange(ERunModes runMode, ESYMISubModes subMode, TokenPtr token);
    virtual void doPrepareTerminate(TokenPtr token);
    // False: the configuration was not read (a fatal error).
    virtual bool doReadConfiguration() = 0;
    // False: a relation was not resolved (a fatal error).
    virtual bool doResolveRelations() = 0;
    virtual void doStart();
    virtual void doTerminate() = 0;
    virtual void onFatalError();
    virtual void onSystemCalibrated();
    virtual void onSystemInitialized();
    // The end of every default run-mode chain.
    virtual void onRunModeEntered(ERunModes runMode, ESYMISubModes subMode, TokenPtr token);
    virtual void enterRunMode(ERunModes runMode, ESYMISubModes subMode, TokenPtr token);

    // Gives the manager its thread (the program entry calls it once, before the setter).
    void registerWithThreadMgr();
    // A descriptive hook of the constructors; it keeps nothing.
    void setSubSystemInfo(std::string name, std::int32_t first, std::int32_t second, std::int32_t third);
    // Stores the modes and calls the handler of the run mode. A run mode without handler
    // (Lomvara and numbers outside the table) fails the token.
    void doEnterRunMode(ERunModes runMode, ESYMISubModes subMode, TokenPtr token);

    ERunModes getRunMode() const { return static_cast<ERunModes>(m_runMode.load()); }
    ESYMISubModes getSubMode() const { return static_cast<ESYMISubModes>(m_subMode.load()); }

private:
    void storeModes(ERunModes runMode, ESYMISubModes subMode);

    std::atomic<std::int32_t> m_runMode{Sewing};
    std::atomic<std::int32_t> m_subMode{Default};
};

}  // namespace SYMI
