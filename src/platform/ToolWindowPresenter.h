// The display side of the tool windows (ToolWindows.h). SDL wants one thread for its video, the
// thread of the host window's pump; the tool windows belong to threads of their own. So every
// desktop publishes pictures of its frames, and the video thread shows each shown frame as an
// SDL window of its own (a utility window; a tool tip as a tooltip window), at the frame's
// screen position, and posts the user's input on them back to the desktop: presses, typed
// characters (Enter as 13, Backspace as 8), moves by the window manager, focus, pointer moves
// for the tool tips, the wheel. Without video the pictures wait until video starts.
#pragma once

#include <cstdint>
#include <functional>

struct SDL_Window;
union SDL_Event;

namespace host {

class ToolDesktop;

class ToolWindowPresenter {
public:
    // Any thread. A desktop's windows go at the next present after it is removed.
    static void add(ToolDesktop& desktop);
    static void remove(ToolDesktop& desktop);
    // Any thread: wakes the video thread to present.
    static void requestPresent();

    // The video thread, after SDL's video started: the function that wakes its pump; the
    // display's size goes to the desktops.
    static void videoStarted(std::function<void()> wake);
    // The video thread, before SDL's video stops: every window goes.
    static void videoStopping();
    // The video thread: brings the windows up to date with the pictures.
    static void present();
    // The video thread: true when the event belongs to a tool window (it is taken then).
    static bool handleEvent(const SDL_Event& event);
    // Any thread: whether a video thread presents the desktops now.
    static bool hasVideo();
    // When no thread presents the desktops and a display is there, the calling thread becomes
    // the video thread until done() holds (asked every 100 ms): its windows are shown, and a
    // window the user closes calls closed(). False at once when it cannot.
    static bool runVideoUntil(const std::function<bool()>& done, const std::function<void()>& closed);
    // The video thread: the window that shows the frame, or null.
    static SDL_Window* windowOf(const ToolDesktop& desktop, std::uint64_t frame);
};

}  // namespace host
