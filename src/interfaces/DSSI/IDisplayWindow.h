// The display as the snapshot service outside the UI sees it: work posted to the window thread,
// and there the thing that shows the display. The program entry installs the UI's own.
#pragma once

#include <functional>

class PegThing;

namespace DSSI {

class IDisplayWindow {
public:
    virtual ~IDisplayWindow() = default;

    // False while the UI has no manager.
    virtual bool isOpen() const = 0;
    // Has the window thread run the work in its turn (any thread); false when it could not be
    // queued.
    virtual bool post(std::function<void()> work) = 0;
    // On the window thread: the display thing, or null.
    virtual PegThing* getDisplayThing() = 0;

    // The installed display, or null; a later install replaces it (not taking it over).
    static IDisplayWindow* getInstance();
    static void setInstance(IDisplayWindow* display);
};

}  // namespace DSSI
