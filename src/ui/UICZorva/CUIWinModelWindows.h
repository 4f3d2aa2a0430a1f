// The windows that open by themselves, each built from its screen description
// (screens/ModelWindowScreens.h) by the main windows' rules: the exceptions with the trace log,
// the violated conditions, the maintenance cards and the bobbin-winder speed. Window thread.
#pragma once

#include "ui/UICUtil/IUIWinModelWindows.h"

namespace UICZorva {

class CUIWinExceptions : public UICUtil::IUIWinExceptions {
public:
    using IUIWinExceptions::IUIWinExceptions;
    PegThing* createContent() override;
};

class CUIWinViolatedConditions : public UICUtil::IUIWinViolatedConditions {
public:
    using IUIWinViolatedConditions::IUIWinViolatedConditions;
    PegThing* createContent() override;
};

class CUIWinMaintenance : public UICUtil::IUIWinMaintenance {
public:
    using IUIWinMaintenance::IUIWinMaintenance;
    PegThing* createContent() override;
};

class CUIWinBobbinWinderSpeed : public UICUtil::IUIWinBobbinWinderSpeed {
public:
    using IUIWinBobbinWinderSpeed::IUIWinBobbinWinderSpeed;
    PegThing* createContent() override;
};

}  // namespace UICZorva
