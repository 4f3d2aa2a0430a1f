// The main UI's stitch-regulated sewing sub-application (run modes 0, 1 and 6 and the sewing
// sub-modes) over the sewing UI's sub-application: it adds the stitch-regulation window, shown
// when it initialises and closed when it deinitialises, and sets what that screen needs. Its
// initialisation sets the process-wide sewing layout (the stitch-regulation layout, thumbnails
// of 410 x 20 for combinations and 80 x 60 for stitches, the snapshot background (250, 250,
// 250) and the forbidden-range colour (255, 0, 0)), enables its action delegator and binds
// virtual function 17: in run mode 6 to clearing the stitch settings, otherwise to the change
// back to the previous system mode. While setup covers it, its delegator is disabled.
//
// At every system-mode change it activates stitch category 9 ("KMT"); at the first one of the
// run it first blocks the window thread for 50 ms and then applies the current user profile.
// Life-cycle steps are traced at Info on "UICW6" ("CUISubAppKMT: initialise", ...).
//
// Made with new without a thread by the main application; window thread from then on.
#pragma once

#include <cstdint>

#include "ui/UICSew/CUICSewApp.h"

namespace UICZorva {

class CUIWinKMT;

class CUISubAppKMT : public UICSew::CUICSewApp {
public:
    static constexpr std::int32_t kStitchRegulatorRunMode = 6;
    static constexpr std::int32_t kKmtStitchCategory = 9;
    static constexpr std::int32_t kClearOrBackFunction = 17;
    static constexpr std::uint32_t kFirstModeDelayMs = 50;

    explicit CUISubAppKMT(OXF::OMThread* thread);
    ~CUISubAppKMT() override;

    bool create() override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onTerminate() override;
    void onEnterSetup() override;
    void onExitSetup() override;
    void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode) override;

    CUIWinKMT* getWindow() const { return m_window; }

private:
    CUIWinKMT* m_window = nullptr;
    bool m_modeChangedBefore = false;
};

}  // namespace UICZorva
