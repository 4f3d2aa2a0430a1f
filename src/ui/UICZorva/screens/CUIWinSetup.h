// The window of the setup screens over the setup sub-application and its window adapter,
// through which the screen (SetupScreen.h) reaches the sub-application's models. build makes
// the whole widget tree once and adds it to the display; a later call only queues one redraw
// of the display. release (and close) destroys the tree through the kit, so the hide actions of
// its shown widgets run (the setup key handler is popped) and the auto-save model goes with the
// tree, saving pending settings at once. While a new tree is placed, its pages' sub-mode
// announcements stay silent: the machine is already in the mode that chose the card shown.
// Each new screen is traced at Info on "UICW6" ("CUIWinSetup: screen built"). Window thread.
#pragma once

#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICZorva/screens/ScreenContent.h"

class PegThing;

namespace UICUtil {
class CUIModelText;
}

namespace UICZorva {

class CUISubAppSetup;

class CUIWinSetup : public UICStp::CUICStpWinSetup {
public:
    // The sub-application is not owned; null is a failed check.
    explicit CUIWinSetup(CUISubAppSetup* app);

    void build(PegThing* display);
    void release();
    void close() override { release(); }

    bool isShown() const { return m_content.getRoot() != nullptr; }
    CUISubAppSetup* getSubApp() const { return m_app; }
    // The sub-application's text-entry and calculator model (null before its create).
    UICUtil::CUIModelText* getTextModel() const;
    // Whether a setup window builds and places a new tree now.
    static bool isPlacing() { return s_placing; }
    // The built screen (empty while none is shown).
    const screens::CBuiltScreen& getScreen() const { return m_content.getBuilt(); }

private:
    CUISubAppSetup* m_app;
    screens::CScreenContent m_content;
    static inline bool s_placing = false;
};

}  // namespace UICZorva
