// What the host window asks of the application that shows it: its title, its client size and
// the kit thing that stands for the machine's display (dialogs and message boxes open over it,
// its area is what a screen copy takes). The display size is class-wide: 320 x 240 until the
// application sets the machine's size before the window opens.
#pragma once

#include <atomic>
#include <cstdint>

class PegThing;

namespace UUII {

class IUUIWindowManager {
public:
    virtual ~IUUIWindowManager();

    // The window title, or null.
    virtual const char* getTitle() = 0;
    // The client size; by default the display size.
    virtual void getSize(std::int32_t& width, std::int32_t& height);
    virtual PegThing* getDisplayThing() = 0;
    virtual PegThing* getRootThing() = 0;
    // Once the window, the screen and the presentation manager exist; by default nothing.
    virtual void onWindowCreated();
    // The user closes the window: true when the manager takes that over (the window stays
    // until the manager ends it), false to let the host close the window; by default false.
    virtual bool onCloseRequested();

    static inline std::atomic<std::int32_t> displayWidth{320};
    static inline std::atomic<std::int32_t> displayHeight{240};
};

}  // namespace UUII
