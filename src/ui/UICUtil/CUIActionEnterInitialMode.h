// Asks the machine controller for the initial mode: each execution posts a new
// CMsgEnterInitialMode (bus kind 13) on the application bus. As a message action its connect
// fails (with a FatalError line) without the bus.
#pragma once

#include "ui/UICUtil/CUIActionMsg.h"

namespace UICUtil {

class CUIActionEnterInitialMode : public CUIActionMsg {
public:
    using IUIAction::execute;
    // The value is ignored; nothing without the bus.
    void execute(float value) override;
};

}  // namespace UICUtil
