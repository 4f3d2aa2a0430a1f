// The base of every UI action: run by a widget (the widget action) or from code with a value.
// The widget action runs the value form with 0.
#pragma once

#include "ui/UIF/IUIFActionCB.h"

namespace UICI {

class IUIAction : public UIF::IUIFActionCB {
public:
    void execute(PegThing* source) override;
    virtual void execute(float value) = 0;
};

}  // namespace UICI
