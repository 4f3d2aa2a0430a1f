// The help key's action (virtual function 39), in its least form until issue J3 (context help)
// replaces it: it opens no help yet and only says so in the trace. Window thread.
#pragma once

#include "ui/UICI/IUIAction.h"

namespace UICZorva {

class CUIActionContextHelp : public UICI::IUIAction {
public:
    using IUIAction::execute;
    void execute(float value) override;
};

}  // namespace UICZorva
