/*
 * Mirrors the frames that tool desktops publish into SDL windows and sends the windows' input back
 * to the desktops. Desktops register with add and remove; present compares their published images
 * with the list of shown windows and creates, updates or destroys windows to match. handleEvent
 * goes the other way, from an SDL window id to the shown record and on to its desktop's postInput.
 * Between videoStarted and videoStopping windows may exist; outside that span present does
 * nothing. All of this state sits in one Presenter behind one lock.
 */
#include "platform/ToolWindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/ToolWindows.h"

namespace host {

namespace {

// What the SDL window of one frame currently shows, identified by desktop and frame id. update
// compares these fields with the published image, so only differences cause SDL calls.
struct Shown {
    const ToolDesktop* desktop = nullptr;  // null once the desktop is gone
    std::uint64_t frame = 0;
    SDL_Window* window = nullptr;
    std::uint64_t version = 0;
    bool uploaded = false;
    ToolRect rect;
    bool visible = false;
    std::uint64_t raised = 0;
    std::string title;
};

// The lock guards every field and is not recursive. present and handleEvent hold it while calling
// published and postInput, so those must not call back into a presenter method that takes it.
struct Presenter {
    std::mutex lock;
    std::vector<ToolDesktop*> desktops;
    std::vector<Shown> shown;
    std::function<void()> wake;
    bool video = false;
};

Presenter& presenter()
{
    static auto* p = new Presenter;  // reached by late desktops of static objects too
    return *p;
}

void upload(Shown& s, const ToolFrameImage& image)
{
    // Fetched anew for each upload, because SDL invalidates a window's surface when the window is
    // resized.
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface || !image.pixels) return;
    // Copies only the part both sides have, while the source stride stays that of the full image:
    // a 300 pixel wide image on a 280 pixel surface copies 280 columns and steps 1200 bytes per
    // row.
    const int width = std::min(surface->w, image.rect.width);
    const int height = std::min(surface->h, image.rect.height);
    if (width <= 0 || height <= 0) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, image.pixels->data(), image.rect.width * 4,
                      surface->format->format, surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(s.window);
    s.uploaded = true;
}

void update(Shown& s, const ToolFrameImage& image)
{
    if (!s.window) {
        const Uint32 kind = image.popup ? (SDL_WINDOW_TOOLTIP | SDL_WINDOW_BORDERLESS) : SDL_WINDOW_UTILITY;
        // Created hidden so that title, size and position are in place before the visibility step
        // below shows it. The lower bound of 1 keeps an empty frame from asking for a window
        // without area.
        s.window = SDL_CreateWindow(image.title.c_str(), image.rect.x, image.rect.y, std::max(image.rect.width, 1),
                                    std::max(image.rect.height, 1), SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR | kind);
        if (!s.window) return;
        s.title = image.title;
        s.rect = image.rect;
    }
    if (s.title != image.title) {
        SDL_SetWindowTitle(s.window, image.title.c_str());
        s.title = image.title;
    }
    if (s.rect.width != image.rect.width || s.rect.height != image.rect.height) {
        SDL_SetWindowSize(s.window, std::max(image.rect.width, 1), std::max(image.rect.height, 1));
        // The resized window gets a new surface, so the pixels must be copied again even if the
        // image version is unchanged.
        s.uploaded = false;
    }
    if (s.rect.x != image.rect.x || s.rect.y != image.rect.y) SDL_SetWindowPosition(s.window, image.rect.x, image.rect.y);
    s.rect = image.rect;
    if (image.visible != s.visible) {
        if (image.visible) {
            SDL_ShowWindow(s.window);
            s.uploaded = false;
        } else {
            SDL_HideWindow(s.window);
        }
        s.visible = image.visible;
    }
    // raised works as a growing number: going from 4 to 5 raises the window once, and seeing 5
    // again does nothing. It comes after the visibility step, so a window just shown can be raised
    // in the same pass.
    if (s.visible && image.raised > s.raised) SDL_RaiseWindow(s.window);
    s.raised = image.raised;
    if (s.visible && (!s.uploaded || s.version != image.version)) upload(s, image);
    s.version = image.version;
}

Shown* find(Presenter& p, Uint32 windowId)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return nullptr;
    for (Shown& s : p.shown) {
        if (s.window == window) return &s;
    }
    return nullptr;
}

// The window an event names, or 0.
Uint32 windowIdOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    default: return 0;
    }
}

// Looks the desktop up among the registered ones instead of using the recorded pointer directly; a
// record whose desktop was removed holds null and matches none.
ToolDesktop* alive(Presenter& p, const Shown& s)
{
    for (ToolDesktop* d : p.desktops) {
        if (d == s.desktop) return d;
    }
    return nullptr;
}

}  // namespace

void ToolWindowPresenter::add(ToolDesktop& desktop)
{
    std::lock_guard guard(presenter().lock);
    presenter().desktops.push_back(&desktop);
}

void ToolWindowPresenter::remove(ToolDesktop& desktop)
{
    Presenter& p = presenter();
    {
        std::lock_guard guard(p.lock);
        p.desktops.erase(std::remove(p.desktops.begin(), p.desktops.end(), &desktop), p.desktops.end());
        for (Shown& s : p.shown) {
            // Clearing the pointer also keeps a later desktop at the same address from being taken
            // for this one. The window itself is destroyed by the next present.
            if (s.desktop == &desktop) s.desktop = nullptr;
        }
    }
    requestPresent();
}

void ToolWindowPresenter::requestPresent()
{
    std::function<void()> wake;
    {
        std::lock_guard guard(presenter().lock);
        // Copied so that wake runs without the lock; a wake that presents directly would otherwise
        // deadlock.
        wake = presenter().wake;
    }
    if (wake) wake();
}

void ToolWindowPresenter::videoStarted(std::function<void()> wake)
{
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    SDL_Rect bounds;
    // If the query fails, the desktops' screen size is left as it was.
    if (SDL_GetDisplayBounds(0, &bounds) == 0) ToolDesktop::setScreenSize(bounds.w, bounds.h);
    {
        std::lock_guard guard(presenter().lock);
        presenter().wake = std::move(wake);
        presenter().video = true;
    }
    // Shows what desktops published before video began; called after the lock is released because
    // present takes it.
    present();
}

bool ToolWindowPresenter::hasVideo()
{
    std::lock_guard guard(presenter().lock);
    return presenter().video;
}

bool ToolWindowPresenter::runVideoUntil(const std::function<bool()>& done, const std::function<void()>& closed)
{
    // Without a display the window library's probes would only print lines of their own.
    if (hasVideo() || (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)) return false;
    // As the host window starts its video: no signal handlers of SDL's own, and window surfaces
    // of plain memory rather than through a software GL renderer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    const Uint32 wakeType = SDL_RegisterEvents(1);
    // SDL_PushEvent may be called from any thread, so a desktop's request ends the wait below. The
    // event names no window, so handleEvent ignores it and the present after it does the work.
    videoStarted([wakeType] {
        SDL_Event wake{};
        wake.type = wakeType;
        SDL_PushEvent(&wake);
    });
    while (!done()) {
        SDL_Event event;
        // The 100 ms limit bounds how long a change in done goes unnoticed when no event arrives.
        if (SDL_WaitEventTimeout(&event, 100) != 0) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                // Closing does not leave the loop by itself; only done does.
                closed();
            } else {
                handleEvent(event);
            }
        }
        present();
    }
    // The windows must be destroyed while the video subsystem is still running.
    videoStopping();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The library's own state (its hints among it) goes with the last subsystem.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return true;
}

void ToolWindowPresenter::videoStopping()
{
    std::lock_guard guard(presenter().lock);
    for (Shown& s : presenter().shown) {
        if (s.window) SDL_DestroyWindow(s.window);
    }
    // The desktops stay registered, so a later videoStarted builds their windows anew from the
    // published images.
    presenter().shown.clear();
    presenter().wake = nullptr;
    presenter().video = false;
}

void ToolWindowPresenter::present()
{
    Presenter& p = presenter();
    std::lock_guard guard(p.lock);
    if (!p.video) return;
    // Records still in use move to kept, and what stays behind is destroyed. With frames 1, 2 and
    // 3 shown and 1, 3 and a new visible 4 published, kept ends as 1, 3, 4 and the window of 2
    // goes.
    std::vector<Shown> kept;
    for (ToolDesktop* desktop : p.desktops) {
        for (const ToolFrameImage& image : desktop->published()) {
            auto it = std::find_if(p.shown.begin(), p.shown.end(),
                                   [&](const Shown& s) { return s.desktop == desktop && s.frame == image.id; });
            Shown s;
            if (it != p.shown.end()) {
                s = *it;
                it->window = nullptr;  // moved to kept
            } else if (!image.visible) {
                continue;  // made when first shown
            } else {
                s.desktop = desktop;
                s.frame = image.id;
            }
            update(s, image);
            // When window creation failed the record is dropped, so the next present tries again.
            if (s.window) kept.push_back(s);
        }
    }
    for (Shown& s : p.shown) {
        if (s.window) SDL_DestroyWindow(s.window);
    }
    p.shown = std::move(kept);
}

// True means the event belongs to one of these windows, even if it produced no input; false leaves
// it to the caller.
bool ToolWindowPresenter::handleEvent(const SDL_Event& event)
{
    const Uint32 id = windowIdOf(event);
    if (id == 0) return false;
    Presenter& p = presenter();
    std::lock_guard guard(p.lock);
    Shown* s = find(p, id);
    if (!s) return false;
    ToolDesktop* desktop = alive(p, *s);
    // The desktop is gone but its window awaits the next present, so the event is swallowed.
    if (!desktop) return true;
    ToolInput input;
    input.frame = s->frame;
    // Turns window coordinates into screen coordinates: a click at 15, 8 in a window at 200, 100
    // gives 215, 108.
    auto screenPoint = [&](int x, int y) {
        int wx = 0;
        int wy = 0;
        SDL_GetWindowPosition(s->window, &wx, &wy);
        input.x = wx + x;
        input.y = wy + y;
    };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        input.kind = ToolInput::Press;
        screenPoint(event.button.x, event.button.y);
        if (SDL_GetModState() & KMOD_SHIFT) input.modifiers |= ToolInput::shift;
        if (SDL_GetModState() & KMOD_CTRL) input.modifiers |= ToolInput::control;
        desktop->postInput(input);
        break;
    case SDL_MOUSEMOTION:
        input.kind = ToolInput::Hover;
        screenPoint(event.motion.x, event.motion.y);
        desktop->postInput(input);
        break;
    case SDL_MOUSEWHEEL:
        input.kind = ToolInput::Wheel;
        input.turn = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        screenPoint(event.wheel.mouseX, event.wheel.mouseY);
        // A purely horizontal scroll has no vertical turn and is not posted.
        if (input.turn != 0) desktop->postInput(input);
        break;
    case SDL_TEXTINPUT:
        input.kind = ToolInput::Char;
        for (const char* c = event.text.text; *c; ++c) {
            // Each byte of a multi-byte UTF-8 character is 128 or more, so such characters vanish
            // whole.
            if (static_cast<unsigned char>(*c) >= 128) continue;  // the edit boxes take plain ASCII
            input.character = *c;
            desktop->postInput(input);
        }
        break;
    case SDL_KEYDOWN:
        input.kind = ToolInput::Char;
        // These keys yield no text event, so they are posted from here; other keys leave the
        // switch, or printable ones would arrive twice.
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            input.character = 13;
        } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
            input.character = 8;
        } else if (event.key.keysym.sym == SDLK_a && (event.key.keysym.mod & KMOD_CTRL) != 0) {
            input.character = ToolDesktop::selectAllCharacter;
        } else {
            break;
        }
        desktop->postInput(input);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MOVED:
            input.kind = ToolInput::Moved;
            input.x = event.window.data1;
            input.y = event.window.data2;
            // Once the desktop publishes this same position, update finds no difference and does
            // not move the window again.
            s->rect.x = input.x;
            s->rect.y = input.y;
            desktop->postInput(input);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            input.kind = ToolInput::Activated;
            desktop->postInput(input);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            input.kind = ToolInput::Leave;
            desktop->postInput(input);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (s->visible) {
                // The surface still holds the last upload, so it is only copied to the screen
                // again.
                SDL_UpdateWindowSurface(s->window);
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return true;
}

// Null when the frame has no window. A later present or videoStopping may destroy the returned
// window, so it should not be kept across them.
SDL_Window* ToolWindowPresenter::windowOf(const ToolDesktop& desktop, std::uint64_t frame)
{
    std::lock_guard guard(presenter().lock);
    for (const Shown& s : presenter().shown) {
        if (s.desktop == &desktop && s.frame == frame) return s.window;
    }
    return nullptr;
}

}  // namespace host
