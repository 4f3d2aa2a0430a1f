// The logic half of the system-mode window: the pages of the machine's run modes and sub-modes
// and the machine-state page (sub-mode 170 on the sub-mode model). The window opens by itself
// in the run modes and sub-modes the main application flags, and closes when the machine
// leaves them; key 600 toggles the machine-state page. While the sub-mode
// PairingWirelessFootControl (159) is selected, a pedal press of a new wireless foot control
// is accepted under its ID. The main UI derives the look (createContent). Window thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/WFCI/FootControlMessages.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UIF/CUIFValueModel.h"

class PegThing;

namespace UICUtil {

class CUIActionSaveRestoreParams;
class CUIModelObservables;
class CUIParamTracker;

class IUIWinSystemMode : public UICI::IUIWinAdapter,
                         public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver,
                         public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver,
                         public WFCI::CMsgWFCNewFootControlPedalPressed::CMsgWFCNewFootControlPedalPressedReceiver,
                         public WFCI::CMsgWFCAcceptNewFootControl::CMsgWFCAcceptNewFootControlSender,
                         public WFCI::CMsgWFCNewFootControlDetected::CMsgWFCNewFootControlDetectedReceiver {
public:
    static constexpr std::int32_t kRunModes = 9;
    static constexpr std::int32_t kSubModes = 170;
    static constexpr std::int32_t kMachineStatePage = 170;
    static constexpr std::int32_t kPairingSubMode = 159;
    static constexpr std::int32_t kMachineStateKey = 600;

    // Runs the machine-state toggle of its window.
    class CActionShowMachineState : public UICI::IUIAction {
    public:
        explicit CActionShowMachineState(IUIWinSystemMode* window);
        using IUIAction::execute;
        void execute(float value) override;

    private:
        IUIWinSystemMode* m_window;
    };

    IUIWinSystemMode();
    ~IUIWinSystemMode() override;

    // Which modes open the window by themselves; positions outside the ranges are ignored.
    void setRunModeFlag(std::int32_t runMode, bool flag);
    void setSubModeFlag(std::int32_t subMode, bool flag);

    UIF::CUIFValueModel* getModelRunMode() const { return m_runModeModel.get(); }
    UIF::CUIFValueModel* getModelSubMode() const { return m_subModeModel.get(); }
    // Made on first use and kept (not counted for the caller).
    CActionShowMachineState* getActionShowMachineState();
    // A parameter snapshot over the window's parameter set; made on first use and kept (the
    // window owns it).
    CUIActionSaveRestoreParams* getActionSaveRestoreParams();
    // The tracks of the machine-state page; made on first use and kept.
    CUIParamTracker* getParamTracker();
    // A new observables list without a filter; the caller takes the first reference.
    CUIModelObservables* createModelObservables();
    // A new action that changes to the mode; the caller takes the first reference.
    CUIActionInvokeSYMModeFactory::CUIActionInvokeSYMMode* createInvokeSYMModeAction(std::int32_t runMode,
                                                                                     std::int32_t subMode);

    // Closes the machine-state page, or opens it (over a mode's page, only the page changes).
    void showMachineState();
    void show(PegThing* window);
    // Within a flagged sub-mode it goes back to that mode's page instead of closing.
    void close() override;
    virtual PegThing* createContent() = 0;

    bool isShown() const { return m_shown; }
    std::int32_t getSelectedSubMode() const { return m_selectedSubMode; }
    const std::string& getDetectedFootControlId() const { return m_detectedFootControlId; }

    void receive(const MACI::CMsgMACSystemModeChanged& message) override;
    void receive(const KICI::CMsgKICKeyStateChanged& message) override;
    void receive(const WFCI::CMsgWFCNewFootControlPedalPressed& message) override;
    void receive(const WFCI::CMsgWFCNewFootControlDetected& message) override;

private:
    bool isFlagged(std::int32_t runMode, std::int32_t subMode) const;

    bool m_shown = false;
    std::int32_t m_selectedSubMode = kMachineStatePage;
    std::array<bool, kRunModes> m_runModeFlags{};
    std::array<bool, kSubModes> m_subModeFlags{};
    std::string m_detectedFootControlId;
    PegThing* m_content = nullptr;
    MMU::CRcPtr<CActionShowMachineState> m_machineStateAction;
    std::unique_ptr<CUIActionSaveRestoreParams> m_saveRestoreParams;
    MMU::CRcPtr<CUIParamTracker> m_paramTracker;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_runModeModel;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> m_subModeModel;
};

}  // namespace UICUtil
