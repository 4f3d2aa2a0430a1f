// The dialog of context help: it holds the help window's root thing and covers the screen. A
// pointer-down sent to it (the window's tap card passes it on) finds the deepest widget with a
// help topic under the point in the screen below, hides that screen and shows the topic's page,
// or "w4724.htm" when nothing there has a topic. At most one is open: asking for another closes
// the open one instead. It ends when the root thing leaves it, and then shows the screen below
// again (the stacking of CUIFDialog). The dialog owns the window.
#pragma once

#include <memory>

#include "ui/UIF/CUIFDialog.h"
#include "ui/UIF/IUIFWinContextHelp.h"

namespace UIF {

class CUIFContextHelpDialog : public CUIFDialog {
public:
    static constexpr const char* kNoTopicPage = "w4724.htm";

    // A failed check without a window or without its root thing.
    explicit CUIFContextHelpDialog(IUIFWinContextHelp* window);
    ~CUIFContextHelpDialog() override;

    // False (this dialog deleted, the open one closed) when a dialog is open already.
    bool show(PegThing* parent);
    // Shown, then run modally.
    bool execute(PegThing* parent);
    static void closeOpen();
    static CUIFContextHelpDialog* getOpen();
    // The topic of the last tap.
    static const std::string& getTopic();

    int Message(const PegMessage& mesg) override;
    void Draw() override;
    PegThing* Remove(PegThing* what, bool draw = true) override;
    IUIFWinContextHelp* getWindow() const { return m_window.get(); }

private:
    void onTap(PegPoint point);

    std::unique_ptr<IUIFWinContextHelp> m_window;
};

}  // namespace UIF
