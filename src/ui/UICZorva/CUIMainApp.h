// The one application of the machine's display. It owns the display's services (the fonts, the
// visual styles, the clock, sound, pictures and pages, the virtual-function action delegator,
// the bus message-box service), the common models with the windows that open on them
// (violated conditions, exceptions, maintenance, bobbin-winder speed), the welcome, clock and
// system-mode windows, and the three sub-applications of which one has the display at a time:
//
//     run mode                                   sub-application
//     0 Sewing, 1 Embroidery, 6 StitchRegulator  stitch-regulated sewing (CUISubAppKMT)
//     2 Service                                  service, but sewing while sewing is active and
//                                                the sub-mode is neither 0 Default nor 1 Idle
//     3 Setup, 5 UICalibration                   setup (shown over the sewing or service one)
//     4 ProductionTest                           service
//     any other                                  none
//
// and, whatever the run mode, the sub-modes 5, 6, 91, 131 and 132 give the sewing one.
//
// Start-up: create builds everything and sets the display to 480 x 272; initialise shows the
// welcome window (status 1), binds the help key (virtual function 39) and initialises the
// children; when the machine reports its initialised system (bus kind 12) the application asks
// for the initial mode at once (empty welcome text) or shows the welcome text; the first start
// sets the welcome status 3 and releases the pictures loaded so far. A first start in run mode
// 0, 1 or 6 while parameter 138 reads "UNDEFINED" opens the "Initial User Setup" box (type 10).
//
// It follows three parameters: 74 sets the display's contrast to 74 x 100 / its DEFAULT
// (clamped to 0..100), 259 rebinds virtual function 39 (the machine-state page while it is
// "DEBUG", else the context help), and 260 is mirrored into 39 as a change request; the values
// announced before the initialisation count from then on. The
// maintenance reminder is enabled in run modes 0, 1, 3 and 6, the bobbin-winder window also in
// run mode 2 except in its three bobbin-winder test sub-modes. Until the setup application shows
// it, the application holds the auto-save model, so that changed settings are stored a second
// after the last change (and at the end).
//
// The display's own settings (contrast 74, language 138, the stitch-regulation needle stop 260,
// the rear display 644 and the current display 645) are its public parameter set "UICZorva",
// loaded with its parameters.
//
// Steps that tell something are traced at Info on "UICW6". Made with new without a thread by
// the UI manager on the window thread; it deletes itself after its terminate step.
#pragma once

#include <cstdint>
#include <memory>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIMainApp.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace UICUtil {
class CUIAudioOutputDevice;
class CUIBitmapStreamFactory;
class CUIClock;
class CUIModelAutoSaveParams;
class CUIVisualStyleFactory;
class CUIModelBobbinWinderSpeed;
class CUIModelExceptions;
class CUIModelMaintenance;
class CUIModelViolatedConditions;
class CUIMsgBusMsgBox;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UICZorva {

class CUISubAppKMT;
class CUISubAppService;
class CUISubAppSetup;
class CUIWinBobbinWinderSpeed;
class CUIWinClock;
class CUIWinExceptions;
class CUIWinMaintenance;
class CUIWinSystemMode;
class CUIWinViolatedConditions;
class CUIWinWelcome;
class CVX2Fonts;

class CUIMainApp : public UICI::IUIMainApp,
                   public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                   public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::int32_t kSystemInitializedKind = 12;
    static constexpr std::int32_t kContrastParameter = 74;
    static constexpr std::int32_t kWelcomeTextParameter = 259;
    static constexpr std::int32_t kKmtNeedleStopUpParameter = 260;
    static constexpr std::int32_t kNeedleStopUpParameter = 39;
    static constexpr std::int32_t kHelpFunction = 39;
    static constexpr std::int32_t kInitialUserSetupBox = 10;
    static constexpr const char* kInitialUserSetupText = "Initial User Setup";
    static constexpr const char* kSettings = "UICZorva";

    CUIMainApp();
    ~CUIMainApp() override;

    bool create() override;
    bool loadParameters() override;
    bool connect() override;
    bool startOnThread(OXF::OMThread* thread) override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onStart() override;
    void onTerminate() override;
    UICI::IUISubApp* selectSubApp(std::int32_t runMode, std::int32_t subMode) override;
    // Opens the "Initial User Setup" box and waits until it is closed.
    void onLanguageUndefined() override;
    void enterRunMode(std::int32_t runMode, std::int32_t subMode, UICI::CUIConfirmationTokenPtr token) override;

    void onMsgSystemInitialized(const MSBI::CMsgSystemInitialized& message) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    // Null before create.
    CUISubAppKMT* getSubAppKMT() const { return m_kmt; }
    CUISubAppSetup* getSubAppSetup() const { return m_setup; }
    CUISubAppService* getSubAppService() const { return m_service; }
    CVX2Fonts* getFonts() const { return m_fonts; }
    UICUtil::CUIModelMaintenance* getMaintenanceModel() const { return m_maintenance; }
    UICUtil::CUIModelBobbinWinderSpeed* getBobbinWinderModel() const { return m_bobbinWinder; }
    UICUtil::CUIMsgBusMsgBox* getMessageBoxService() const { return m_messageBoxes; }
    UICUtil::CUIModelExceptions* getExceptionsModel() const { return m_exceptions; }
    UICUtil::CUIModelViolatedConditions* getViolatedConditionsModel() const { return m_conditions; }
    UICUtil::CUIAudioOutputDevice* getAudioOutputDevice() const { return m_audio; }
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() const { return m_actionDelegator; }
    CUIWinSystemMode* getSystemModeWindow() const { return m_systemMode; }
    CUIWinWelcome* getWelcomeWindow() const { return m_welcome; }
    CUIWinClock* getClockWindow() const { return m_clockWindow; }
    UICUtil::CUIModelAutoSaveParams* getAutoSaveModel() const { return m_autoSave; }
    const UICI::CUIThingContainer& getSubApps() const { return m_subApps; }
    // At the exit of a process whose application was never deleted.
    void dropSettingsAtExit();

private:
    void setWelcomeStatus(std::int32_t status);
    // Virtual function 39 anew: the machine-state page for "DEBUG", else the context help.
    void bindHelpFunction(bool debug);
    void applyContrast(const PARI::CParameter& parameter);
    // What a change of 74, 259 or 260 does; nothing for a parameter without value.
    void handleParameter(const PARI::CParameter& parameter);

    UICI::CUIThingContainer m_subApps;
    // Made in create, on the window thread.
    std::unique_ptr<PARI::CPublicParamSetPacker> m_settings;
    CVX2Fonts* m_fonts = nullptr;
    UICUtil::CUIVisualStyleFactory* m_styleFactory = nullptr;
    UICUtil::CUIClock* m_clock = nullptr;
    CUISubAppKMT* m_kmt = nullptr;
    CUISubAppSetup* m_setup = nullptr;
    CUISubAppService* m_service = nullptr;
    // Children: they end themselves when terminated, but for the bitmap stream factory.
    UICUtil::CUIAudioOutputDevice* m_audio = nullptr;
    UICUtil::CUIBitmapStreamFactory* m_bitmapFactory = nullptr;
    UICUtil::CUIVFMActionDelegator* m_actionDelegator = nullptr;
    UICUtil::CUIModelViolatedConditions* m_conditions = nullptr;
    UICUtil::CUIModelExceptions* m_exceptions = nullptr;
    UICUtil::CUIModelMaintenance* m_maintenance = nullptr;
    UICUtil::CUIModelBobbinWinderSpeed* m_bobbinWinder = nullptr;
    UICUtil::CUIMsgBusMsgBox* m_messageBoxes = nullptr;
    // The windows on the models; none belongs to a container.
    CUIWinViolatedConditions* m_conditionsWindow = nullptr;
    CUIWinExceptions* m_exceptionsWindow = nullptr;
    CUIWinMaintenance* m_maintenanceWindow = nullptr;
    CUIWinBobbinWinderSpeed* m_bobbinWinderWindow = nullptr;
    CUIWinWelcome* m_welcome = nullptr;
    // Holds itself (the owner's reference) until hidden at the end.
    CUIWinClock* m_clockWindow = nullptr;
    CUIWinSystemMode* m_systemMode = nullptr;
    // Held from the first initialisation to deinitialisation.
    UICUtil::CUIModelAutoSaveParams* m_autoSave = nullptr;
};

}  // namespace UICZorva
