// An action: the framework's unit of behaviour, run by widgets (click, show and hide lists),
// timers and faders. The source is the kit thing that triggers it, or null when code, a timer
// or another action does.
#pragma once

#include "ui/UIF/IUIFReferenceCounted.h"

class PegThing;

namespace UIF {

class IUIFActionCB : public IUIFReferenceCounted {
public:
    virtual void execute(PegThing* source) = 0;
};

}  // namespace UIF
