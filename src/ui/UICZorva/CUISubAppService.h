// The main UI's service sub-application (run modes 2 and 4) over the service UI's
// sub-application: it adds the service window and the touch-calibration action that the
// service screens bind. At a system-mode change in run mode 2 or 4 it sets the service
// sub-mode model to the sub-mode and then shows the service window; entering setup over it
// closes the window (the next system-mode change shows it again). Life-cycle steps are traced
// at Info on "UICW6" ("CUISubAppService: initialise", ...).
//
// Made with new without a thread by the main application; window thread from then on.
#pragma once

#include <cstdint>

#include "ui/UICSrc/CUICSrcApp.h"

namespace UICZorva {

class CUIActionCalibrateTouch;
class CUIWinService;

class CUISubAppService : public UICSrc::CUICSrcApp {
public:
    static constexpr std::int32_t kServiceRunMode = 2;
    static constexpr std::int32_t kProductionTestRunMode = 4;

    explicit CUISubAppService(OXF::OMThread* thread);
    ~CUISubAppService() override;

    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onTerminate() override;
    void onEnterSetup() override;
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;

    // Null before create.
    CUIActionCalibrateTouch* getCalibrateTouchAction() const { return m_calibrateTouch; }
    CUIWinService* getWindow() const { return m_window; }

private:
    CUIWinService* m_window = nullptr;
    CUIActionCalibrateTouch* m_calibrateTouch = nullptr;
};

}  // namespace UICZorva
