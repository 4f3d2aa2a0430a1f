// The machine's main application, in the least form the program needs until the main UI
// application exists: it gives the host window the display's size when it is made, owns the
// maintenance and bobbin-winder models as its children (enabled in every run mode), and has no
// sub-applications yet, so every run mode runs without one. It registers the message-box
// factory and owns the message-box service, which it starts with itself, and the display's
// clock, made on the window thread at the first initialisation.
#pragma once

#include "ui/UICI/IUIMainApp.h"

namespace UICUtil {
class CUIBitmapStreamFactory;
class CUIClock;
class CUIVisualStyleFactory;
class CUIModelBobbinWinderSpeed;
class CUIModelMaintenance;
class CUIMsgBusMsgBox;
}  // namespace UICUtil

namespace UICZorva {

class CUIMainApp : public UICI::IUIMainApp {
public:
    // Made with new; sets the display size (480 x 272).
    CUIMainApp();
    // Lets the children go, then the two resource factories.
    ~CUIMainApp() override;

    // Makes the two models and the message-box service, adds them as children and creates
    // them; registers the message-box factory.
    bool create() override;
    void onStart() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    UICI::IUISubApp* selectSubApp(std::int32_t runMode, std::int32_t subMode) override;
    void enterRunMode(std::int32_t runMode, std::int32_t subMode, UICI::CUIConfirmationTokenPtr token) override;

    UICUtil::CUIModelMaintenance* getMaintenanceModel() const { return m_maintenance; }
    UICUtil::CUIModelBobbinWinderSpeed* getBobbinWinderModel() const { return m_bobbinWinder; }
    UICUtil::CUIMsgBusMsgBox* getMessageBoxService() const { return m_messageBoxes; }

private:
    // Both hold themselves from create to terminate.
    UICUtil::CUIModelMaintenance* m_maintenance = nullptr;
    UICUtil::CUIModelBobbinWinderSpeed* m_bobbinWinder = nullptr;
    // Ends itself when terminated.
    UICUtil::CUIMsgBusMsgBox* m_messageBoxes = nullptr;
    // Made on the window thread at the first initialisation (their receivers belong to it).
    UICUtil::CUIVisualStyleFactory* m_styleFactory = nullptr;
    UICUtil::CUIBitmapStreamFactory* m_bitmapFactory = nullptr;
    UICUtil::CUIClock* m_clock = nullptr;
};

}  // namespace UICZorva
