// The action that clears the stitch settings of the current stitch or combination: it posts
// CMsgSewResetStitchSettings with the TEMP layer and 0 when every pattern of the combination
// is selected (the combination snapshot's all-patterns-selected model exists and is set),
// else 1. A thing of the sewing sub-application like the other stitch-settings actions
// (CUIActionSewStitchSettings.h).
#pragma once

#include "ui/UICSew/CUIActionSewStitchSettings.h"

namespace UICSew {

class CUICSewControl;

class CUIActionSewClearStitchSettings : public CUIActionSewBusAction {
public:
    // The control is not owned.
    explicit CUIActionSewClearStitchSettings(CUICSewControl* control) : m_control(control) {}

    CUICSewControl* getControl() const { return m_control; }

protected:
    const char* className() const override { return "CUIActionSewClearStitchSettings"; }
    MSBI::IMsg* makeMessage() override;

private:
    CUICSewControl* m_control;
};

}  // namespace UICSew
