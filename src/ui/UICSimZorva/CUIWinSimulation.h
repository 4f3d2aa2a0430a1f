// The simulator window: the host window's window manager while the simulator runs. It fixes the
// drawing surface at 978 x 900 pixels and, once the host has made its screen, builds on it the
// picture of the machine (SimulationScreen.h) with the machine's 480 x 272 display set in at
// (247, 91). That inset is the display thing into which every UI application puts its windows;
// the mouse on the rest of the picture works the emulated keys, switches, sensors and the
// fabric view. Before the picture exists the display thing is the kit's presentation manager.
//
// The host's close request runs the simulator's terminate action (the orderly shut-down of the
// system), as the close button of the picture does. Violated conditions reach the window and
// are dropped.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "commands/CCVI/ConditionItemMessages.h"
#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "ui/UICSim/CUISimWin.h"

namespace UIF {
class CUIFPanel;
class CUIFWidget;
}  // namespace UIF

namespace UICSimZorva {

class CSimulatorProbe;

class CUIWinSimulation : public UICSim::CUISimWin,
                         public CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedReceiver,
                         public PFEI::CMsgPFEChangeItemValue::CMsgPFEChangeItemValueSender {
public:
    static constexpr std::int32_t kWidth = 978;
    static constexpr std::int32_t kHeight = 900;

    // The application is not owned.
    explicit CUIWinSimulation(UICSim::CUISimulation* application);
    ~CUIWinSimulation() override;

    // The window adapter: the window is never closed from the UI.
    void close() override {}
    // Installs the window as the host's window manager; true.
    bool createContent();

    // The window manager.
    const char* getTitle() override { return nullptr; }
    void getSize(std::int32_t& width, std::int32_t& height) override;
    PegThing* getDisplayThing() override;
    PegThing* getRootThing() override { return nullptr; }
    void onWindowCreated() override;
    bool onCloseRequested() override;

    void receive(const CCVI::CMsgCCVConditionItemViolated& message) override;

    UIF::CUIFPanel* getDisplayPanel() const { return m_displayPanel; }
    UIF::CUIFWidget* getRootPanel() const { return m_rootPanel; }

private:
    UIF::CUIFPanel* m_displayPanel = nullptr;
    UIF::CUIFWidget* m_rootPanel = nullptr;
    std::unique_ptr<CSimulatorProbe> m_probe;
};

}  // namespace UICSimZorva
