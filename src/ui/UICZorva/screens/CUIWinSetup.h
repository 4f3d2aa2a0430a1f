// The window of the setup screens, in its least form until issue K7 (the setup window and its
// pages) replaces it: a plain page in its own colour over the setup sub-application and its
// window adapter, through which the screens reach the sub-application's models. build puts
// the page into the display thing once (later calls redraw it), close takes it away; each new
// page is traced at Info on "UICW6" ("CUIWinSetup: screen built"). Window thread.
#pragma once

#include <cstdint>

#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICZorva/screens/PlainPage.h"

class PegThing;

namespace UICZorva {

class CUISubAppSetup;

class CUIWinSetup : public UICStp::CUICStpWinSetup {
public:
    static constexpr std::uint32_t kColor = 0x5B3F8C;

    // The sub-application is not owned; null is a failed check.
    explicit CUIWinSetup(CUISubAppSetup* app);

    void build(PegThing* display);
    void close() override;
    bool isShown() const { return m_page.isShown(); }
    CUISubAppSetup* getSubApp() const { return m_app; }

private:
    CUISubAppSetup* m_app;
    CPlainPage m_page{kColor, "Setup"};
};

}  // namespace UICZorva
