// The action that clears the stitch settings of the current stitch or combination, in its
// least form until issue J9 (the stitch-settings and combination actions) replaces it: it
// posts CMsgSewResetStitchSettings (TEMP, 1) on the bus; the second value 0 for a combination
// whose patterns are all selected comes with the combination snapshot. A thing of the sewing
// sub-application: create takes a reference, terminate gives it back; connect fails (with a
// FatalError line on "UICSew") without the message bus. The value of execute is ignored.
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICSew {

class CUICSewControl;

class CUIActionSewClearStitchSettings : public UICI::IUIAction, public UICI::IUIThing {
public:
    // The control is not owned.
    explicit CUIActionSewClearStitchSettings(CUICSewControl* control) : m_control(control) {}

    bool create() override;
    bool connect() override;
    void terminate() override;

    using IUIAction::execute;
    void execute(float value) override;

    CUICSewControl* getControl() const { return m_control; }

private:
    CUICSewControl* m_control;
};

}  // namespace UICSew
