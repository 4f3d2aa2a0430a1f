// The window of the stitch-regulation screens, in its least form until issue K4 (the
// stitch-regulator window and its sewing page) replaces it: a sewing window over the
// stitch-regulation sub-application whose screen is a plain page in its own colour. build puts
// the page into the display thing once (later calls redraw it), close takes it away; each new
// page is traced at Info on "UICW6" ("CUIWinKMT: screen built"). Window thread.
#pragma once

#include <cstdint>

#include "ui/UICSew/CUICSewWin.h"
#include "ui/UICZorva/screens/PlainPage.h"

class PegThing;

namespace UICZorva {

class CUISubAppKMT;

class CUIWinKMT : public UICSew::CUICSewWin {
public:
    static constexpr std::uint32_t kColor = 0x2F6F4F;

    // The sub-application is not owned; null is a failed check.
    explicit CUIWinKMT(CUISubAppKMT* app);

    void build(PegThing* display);
    void close() override;
    bool isShown() const { return m_page.isShown(); }

private:
    CPlainPage m_page{kColor, "Stitch regulation"};
};

}  // namespace UICZorva
