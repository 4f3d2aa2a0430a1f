// The window of stitch-regulated sewing: a sewing window over the stitch-regulation
// sub-application whose screen is the description of KmtScreen.h. build makes the whole widget
// tree and adds it to the parent (once; a later call only queues a redraw of the display),
// close destroys it through the kit, so the hide actions of its shown widgets run (the sewing
// card gives virtual function 46 back), and queues a redraw; without a screen it does nothing.
// Each new screen is traced at Info on "UICW6" ("CUIWinKMT: screen built"). Window thread.
#pragma once

#include "ui/UICSew/CUICSewWin.h"
#include "ui/UICZorva/screens/ScreenContent.h"

class PegThing;

namespace UICZorva {

class CUISubAppKMT;

class CUIWinKMT : public UICSew::CUICSewWin {
public:
    // The sub-application is not owned; null is a failed check.
    explicit CUIWinKMT(CUISubAppKMT* app);

    void build(PegThing* parent);
    void close() override;

    bool isShown() const { return m_content.getRoot() != nullptr; }
    CUISubAppKMT* getSubApp() const { return m_app; }
    // The built screen (empty while none is shown).
    const screens::CBuiltScreen& getScreen() const { return m_content.getBuilt(); }

private:
    CUISubAppKMT* m_app;
    screens::CScreenContent m_content;
};

}  // namespace UICZorva
