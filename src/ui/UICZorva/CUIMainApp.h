// The machine's main application, in the least form the program needs until the main UI
// application exists: it gives the host window the display's size when it is made, owns the
// maintenance, bobbin-winder, exception and violated-conditions models as its children (the
// first two enabled in every run mode) with the windows that open on them, and has no
// sub-applications yet, so every run mode runs without one. It registers the message-box
// factory and owns the message-box service, which it starts with itself, the audio output
// device, started with it too, and the display's clock, made on the window thread at the first
// initialisation. It owns the action delegator of the machine's virtual functions and the
// system-mode window, which opens by itself in the sub-modes ThreadRegulator, CutThread,
// CutThreadAndRaisePresserFoot, MachineLocked, PairingWirelessFootControl and
// KMTFirmwareAutoUpdate; while the welcome text (parameter 259) is "DEBUG", function 39 toggles
// its machine-state page. Until the setup application shows it, the main application holds the
// auto-save model, so that changed settings are stored a second after the last change (and at
// the end).
#pragma once

#include <memory>
#include <vector>

#include "ui/UICI/IUIMainApp.h"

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
class CUIModelFollowingWindow;
class CUIMsgBusMsgBox;
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UICZorva {

class CUIWinSystemMode;

class CUIMainApp : public UICI::IUIMainApp {
public:
    // Made with new; sets the display size (480 x 272).
    CUIMainApp();
    // Lets the children go, then the two resource factories.
    ~CUIMainApp() override;

    // Makes the models and the message-box service, adds them as children and creates them,
    // and the windows that follow the models; registers the message-box factory.
    bool create() override;
    void onStart() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    UICI::IUISubApp* selectSubApp(std::int32_t runMode, std::int32_t subMode) override;
    void enterRunMode(std::int32_t runMode, std::int32_t subMode, UICI::CUIConfirmationTokenPtr token) override;

    UICUtil::CUIModelMaintenance* getMaintenanceModel() const { return m_maintenance; }
    UICUtil::CUIModelBobbinWinderSpeed* getBobbinWinderModel() const { return m_bobbinWinder; }
    UICUtil::CUIMsgBusMsgBox* getMessageBoxService() const { return m_messageBoxes; }
    UICUtil::CUIModelExceptions* getExceptionsModel() const { return m_exceptions; }
    UICUtil::CUIModelViolatedConditions* getViolatedConditionsModel() const { return m_conditions; }
    UICUtil::CUIAudioOutputDevice* getAudioOutputDevice() const { return m_audio; }
    UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() const { return m_actionDelegator; }
    CUIWinSystemMode* getSystemModeWindow() const { return m_systemMode; }
    UICUtil::CUIModelAutoSaveParams* getAutoSaveModel() const { return m_autoSave; }

private:
    // Both hold themselves from create to terminate.
    UICUtil::CUIModelMaintenance* m_maintenance = nullptr;
    UICUtil::CUIModelBobbinWinderSpeed* m_bobbinWinder = nullptr;
    UICUtil::CUIModelExceptions* m_exceptions = nullptr;
    UICUtil::CUIModelViolatedConditions* m_conditions = nullptr;
    // The windows that open on the models; they hold their models.
    std::vector<std::unique_ptr<UICUtil::CUIModelFollowingWindow>> m_windows;
    // Ends itself when terminated.
    UICUtil::CUIMsgBusMsgBox* m_messageBoxes = nullptr;
    UICUtil::CUIAudioOutputDevice* m_audio = nullptr;
    // Made on the window thread at the first initialisation (their receivers belong to it).
    UICUtil::CUIVisualStyleFactory* m_styleFactory = nullptr;
    UICUtil::CUIBitmapStreamFactory* m_bitmapFactory = nullptr;
    UICUtil::CUIClock* m_clock = nullptr;
    // Ends itself when terminated.
    UICUtil::CUIVFMActionDelegator* m_actionDelegator = nullptr;
    // Made on the window thread at the first initialisation, with the binding of function 39.
    CUIWinSystemMode* m_systemMode = nullptr;
    class CDebugBinding;
    CDebugBinding* m_debugBinding = nullptr;
    // Held from the first initialisation to deinitialisation, on the window thread.
    UICUtil::CUIModelAutoSaveParams* m_autoSave = nullptr;
};

}  // namespace UICZorva
