// A kit dialog around a content thing (a panel). Shown in a parent, it hides every shown child
// of the parent first (unless the parent's top child carries status 0x2000); when it goes, the
// children under it are shown again down to and including the next dialog (status 0x4000), so
// dialogs stack. It ends when its content leaves it: a dialog shown with showIn destroys
// itself, one run with executeFullScreen ends its modal loop (its caller deletes it).
#pragma once

#include "platform/peg/PegWindow.h"

namespace UIF {

class CUIFDialog : public PegDialog {
public:
    // A failed check without content.
    explicit CUIFDialog(PegThing* content);

    // A failed check without a parent.
    void showIn(PegThing* parent);
    // Shown in the parent and run modally over the whole of it (the window of the display, or
    // the kit's screen); answers the modal result.
    int executeFullScreen(PegThing* parent);
    PegThing* Remove(PegThing* what, bool draw = true) override;
    PegThing* getContent() const { return m_content; }
    bool isModal() const { return m_modal; }

protected:
    void setModal(bool modal) { m_modal = modal; }

private:
    bool m_modal = false;
    PegThing* m_content;
};

}  // namespace UIF
