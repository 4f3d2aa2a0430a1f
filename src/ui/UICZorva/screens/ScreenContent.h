// The built screen of one window: build makes the widget tree of the window's description
// once and places it, release takes it down. A window keeps one of these as its content.
//
// build: with a tree already there nothing is made (a window that asks for it gets one draw
// request of the whole display, kit message 14 to the presentation manager, instead);
// otherwise the tree is built (ScreenBuilder.h), its root is centred in the parent and added to
// it with redraw. release: the root is destroyed through the kit (it leaves its parent, so the
// hide actions of its shown widgets run, its queued messages go, and it is deleted after the
// message being handled), one draw request is queued and the content is empty again; without a
// tree it does nothing. The content does not own a tree it has placed; its destructor leaves
// the tree to the parent. Window thread only.
//
// A window holds one and hands it its adapter (the parameter models, the close action):
//
//     CScreenContent m_content{serviceScreen()};           // the setup window: (setupScreen(), true)
//     void build(PegThing* parent) { m_content.build(parent, this); }
//     void release() { m_content.release(); }
#pragma once

#include <string>
#include <string_view>

#include "ui/UICZorva/screens/ScreenBuilder.h"

class PegThing;

namespace UICZorva::screens {

class CScreenContent {
public:
    // redrawWhenBuilt: a build with a tree already there asks for a redraw.
    explicit CScreenContent(const Description& description, bool redrawWhenBuilt = false);

    // Whether a tree exists afterwards.
    bool build(PegThing* parent, UICI::IUIWinAdapter* adapter);
    void release();

    UIF::CUIFWidget* getRoot() const { return m_built.root; }
    const CBuiltScreen& getBuilt() const { return m_built; }
    UIF::CUIFWidget* find(std::string_view id) const { return m_built.find(id); }
    const Description& getDescription() const { return m_description; }

    // Queues kit message 14 (draw) to the presentation manager.
    static void requestRedraw();

private:
    const Description& m_description;
    bool m_redrawWhenBuilt;
    CBuiltScreen m_built;
};

}  // namespace UICZorva::screens
