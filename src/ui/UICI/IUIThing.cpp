#include "ui/UICI/IUIThing.h"

namespace UICI {

IUIThing::~IUIThing() = default;

bool IUIThing::create()
{
    return true;
}

void IUIThing::deinitialize(CUIConfirmationTokenPtr) {}

void IUIThing::initialize(CUIConfirmationTokenPtr) {}

bool IUIThing::loadParameters()
{
    return true;
}

bool IUIThing::connect()
{
    return true;
}

void IUIThing::terminate() {}

}  // namespace UICI
