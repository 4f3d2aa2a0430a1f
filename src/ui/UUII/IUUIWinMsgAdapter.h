// The host window adapter that a platform plugs into the window thread: it opens the host
// window, runs the kit's presentation loop in it, and while the window thread has nothing to
// do, waits for the thread's events and the window's input at once.
#pragma once

#include "system/SYMI/CConfirmationToken.h"

namespace OXF {
class OMEventQueue;
}

namespace UUII {

class IUUIWinMsgAdapter {
public:
    virtual ~IUUIWinMsgAdapter();

    // Copies the display to the host's clipboard; by default nothing.
    virtual void copyScreenToClipboard();
    // By default releases the token at once.
    virtual void prepareTerminate(SYMI::CConfirmationTokenPtr token);
    // Opens the host window, releases the token once it exists and runs the kit's
    // presentation loop until it ends.
    virtual void run(SYMI::CConfirmationTokenPtr token) = 0;
    // Called from any thread when an event was queued to the window thread; by default nothing.
    virtual void wakeUp();
    // The UI framework's deferred redraw.
    virtual void flushDrawing();
    // Waits until the queue has an event; by default the queue's own wait.
    virtual void waitForEvents(OXF::OMEventQueue& queue);
};

}  // namespace UUII
