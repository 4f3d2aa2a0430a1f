// The subsystem manager of the simulator ("CUICSimVX1MGR", on the window thread, priority 29):
// its create step makes the simulation application (CUISimulation) and the simulator window
// (CUIWinSimulation); resolving the relations connects the application and installs the
// window as the host window's window manager, before the host window exists; initialise starts
// the application on the host's window thread and passes the step on to it; prepare terminate
// and terminate take it down. Entering embroidery or sewing is confirmed at once (the base's
// default). Application and window live for the rest of the process: the
// destructor deletes neither.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "system/SYMI/TManagerInterface.h"

namespace UICSim {
class CUISimulation;
}

namespace UICSimZorva {

class CUIWinSimulation;

class CUICSimZorvaMGR : public SYMI::TManagerInterface<CUICSimZorvaMGR>,
                        public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender {
public:
    static constexpr const char* code = "CUICSimVX1MGR";
    static constexpr std::uint32_t defaultPriority = 29;

    CUICSimZorvaMGR();
    ~CUICSimZorvaMGR() override;

    bool runsOnWindowThread() const override { return true; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doStart() override;
    void doTerminate() override;

    UICSim::CUISimulation* getSimulation() const { return m_simulation; }
    CUIWinSimulation* getWindow() const { return m_window; }

private:
    UICSim::CUISimulation* m_simulation = nullptr;
    CUIWinSimulation* m_window = nullptr;
};

}  // namespace UICSimZorva
