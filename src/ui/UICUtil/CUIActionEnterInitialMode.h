// Asks the machine controller for the initial mode: each execution posts a new
// CMsgEnterInitialMode (bus kind 13) on the application bus. As a thing of its owner, create
// takes a reference to the action and terminate gives it back; connect fails (with a
// FatalError line) without the bus.
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICUtil {

class CUIActionEnterInitialMode : public UICI::IUIThing, public UICI::IUIAction {
public:
    bool create() override;
    bool connect() override;
    void terminate() override;

    using IUIAction::execute;
    // The value is ignored; nothing without the bus.
    void execute(float value) override;
};

}  // namespace UICUtil
