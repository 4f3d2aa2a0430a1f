// The base of the UI actions that post application bus messages: a thing whose connect step
// fails (with a FatalError line on "UICUtil") while the message bus is missing, so that an
// application notices at start-up. create takes a reference to the action, terminate gives it
// back. The subclasses decide what execute sends; sendOnBus posts one message (deleted when
// there is no bus).
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace MSBI {
class IMsg;
class IMsgBus;
}  // namespace MSBI

namespace UICUtil {

class CUIActionMsg : public UICI::IUIThing, public UICI::IUIAction {
public:
    bool create() override;
    bool connect() override;
    void terminate() override;

    // The bus of the installed bus manager, or null.
    static MSBI::IMsgBus* getBus();
    // Posts the message, which the bus takes over; without a bus it is deleted. True when posted.
    static bool sendOnBus(MSBI::IMsg* message);
    // True when the bus is there; otherwise the FatalError line "<who>: no MSBI::IMsgBusMGR available!".
    static bool checkBus(const char* who);
};

}  // namespace UICUtil
