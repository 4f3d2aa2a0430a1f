// The main UI's setup sub-application (run modes 3 and 5) over the setup UI's sub-application:
// it adds the setup window, the touch-calibration action and the text-entry model (mode 1,
// starting at "0") that the setup screens bind. It sets the setup package's setup-initialised
// flag when it initialises (the reset to factory then deletes personal combinations folder by
// folder). At each system-mode change it shows the setup window, except in run mode 5, where
// it starts the touch calibration instead. Setup is shown over a still-initialised sewing or
// service sub-application. Life-cycle steps are traced
// at Info on "UICW6" ("CUISubAppSetup: initialise", ...).
//
// Made with new without a thread by the main application; window thread from then on.
#pragma once

#include <cstdint>

#include "ui/UICStp/CUICStpApp.h"

namespace UICUtil {
class CUIModelText;
}

namespace UICZorva {

class CUIActionCalibrateTouch;
class CUIWinSetup;

class CUISubAppSetup : public UICStp::CUICStpApp {
public:
    static constexpr std::int32_t kCalibrationRunMode = 5;

    explicit CUISubAppSetup(OXF::OMThread* thread);
    ~CUISubAppSetup() override;

    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onTerminate() override;
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;

    // Null before create.
    CUIActionCalibrateTouch* getCalibrateTouchAction() const { return m_calibrateTouch; }
    UICUtil::CUIModelText* getTextModel() const { return m_textModel; }
    CUIWinSetup* getWindow() const { return m_window; }

private:
    CUIWinSetup* m_window = nullptr;
    CUIActionCalibrateTouch* m_calibrateTouch = nullptr;
    UICUtil::CUIModelText* m_textModel = nullptr;
};

}  // namespace UICZorva
