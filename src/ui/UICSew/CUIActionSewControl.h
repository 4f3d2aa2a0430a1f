// The base of the actions that drive the sewing control: a thing of the sewing UI and an
// action that holds the control (not owned). create takes a reference on the action itself and
// terminate gives it back; connect fails, with a FatalError line on "UICSew", while there is
// no message bus. The derived actions supply execute.
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICSew {

class CUICSewControl;

class CUIActionSewControl : public UICI::IUIThing, public UICI::IUIAction {
public:
    // A failed check without a control.
    explicit CUIActionSewControl(CUICSewControl* control);

    bool create() override;
    bool connect() override;
    void terminate() override;

    CUICSewControl* getSewControl() const { return m_control; }

private:
    CUICSewControl* m_control;
};

}  // namespace UICSew
