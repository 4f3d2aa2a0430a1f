// The screen action that asks the embroidery module to calibrate itself: each run sends one
// CMsgEBYCalibrateModule, whatever the value and the module's state (the calibrate-allowed
// model decides whether screens offer it). A thing: create takes a reference to the action,
// terminate gives it back. Built on the thread that runs it.
#pragma once

#include "interfaces/EBYI/ModuleMessages.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICEby {

class CUIActionEbyCalibrate : public UICI::IUIThing,
                              public UICI::IUIAction,
                              public EBYI::CMsgEBYCalibrateModule::CMsgEBYCalibrateModuleSender {
public:
    bool create() override;
    bool connect() override { return true; }
    void terminate() override;

    void execute(float value) override;
    using UICI::IUIAction::execute;
};

}  // namespace UICEby
