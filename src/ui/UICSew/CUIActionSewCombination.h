// The combination and personal-program actions of the sewing screens: each passes the press to
// the sewing control, whose statechart decides what it means (CUICSewControl.h). Things of the
// sewing sub-application through CUIActionSewControl.
#pragma once

#include "ui/UICSew/CUIActionSewControl.h"
#include "ui/UICSew/CUICSewControl.h"

namespace UICSew {

// One action per operation of the control.
template <void (CUICSewControl::*Operation)()>
class TUIActionSewControl : public CUIActionSewControl {
public:
    using CUIActionSewControl::CUIActionSewControl;
    using IUIAction::execute;
    void execute(float) override { (getSewControl()->*Operation)(); }
};

class CUIActionSewAddPatternToPersonalProgram : public TUIActionSewControl<&CUICSewControl::addPatternToPersonalProgram> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};
class CUIActionSewRemovePatternFromPersonalProgram
    : public TUIActionSewControl<&CUICSewControl::removePatternFromPersonalProgram> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};
class CUIActionSewModeOverwriteCombination : public TUIActionSewControl<&CUICSewControl::modeOverwriteCombination> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};
class CUIActionSewModeLoadNewCombination : public TUIActionSewControl<&CUICSewControl::modeLoadNewCombination> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};
class CUIActionSewModeDeleteCombination : public TUIActionSewControl<&CUICSewControl::modeDeleteCombination> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};
class CUIActionSewEscape : public TUIActionSewControl<&CUICSewControl::escape> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};
class CUIActionSewRemovePattern : public TUIActionSewControl<&CUICSewControl::removePattern> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};
class CUIActionSewRemoveAllPatterns : public TUIActionSewControl<&CUICSewControl::removeAllPatterns> {
public:
    using TUIActionSewControl::TUIActionSewControl;
};

}  // namespace UICSew
