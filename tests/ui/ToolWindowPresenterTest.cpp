// Tool windows on SDL's offscreen driver, with this test's thread as the video thread: a shown
// frame becomes a utility window at its place with its title and pixels, a hidden one gets no
// window until it is shown, the user's input on the window reaches the desktop's owner, events
// of other windows are left alone, and a desktop's windows go with it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ThreadMessages.h"
#include "platform/ToolWindowPresenter.h"
#include "platform/ToolWindows.h"

namespace {

using host::ToolInput;
using host::ToolWindowPresenter;

// Runs the presenter against a real desktop object on the test's own thread. A test changes the
// desktop, publishes, then calls present(), and only after that looks at SDL's windows. Input
// travels the other way: a made-up SDL event goes to handleEvent(), the desktop queues a ToolInput
// and a message lands in the owner's queue, which posted() empties. The SDL video state is shared
// by the whole process, so each test starts it in SetUp and ends it in TearDown.
class ToolWindowPresenterTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t inputMessage = 0x8000;

    void SetUp() override
    {
        // Hints come before SDL_InitSubSystem, because SDL picks its video driver during that
        // call.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // The windows' own surfaces, as the display's video start asks for them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The callback holds this fixture's address and only counts, so a test can tell that a
        // wake was asked for without running an event loop.
        ToolWindowPresenter::videoStarted([this] { ++wakes; });
    }
    void TearDown() override
    {
        // The desktop goes first, while the presenter is still started, and SDL's video is shut
        // down last, after the presenter has stopped using it.
        desktop.reset();
        ToolWindowPresenter::videoStopping();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The screen size is static and would outlast the fixture, so the defaults are put back
        // for the next test.
        host::ToolDesktop::setScreenSize(host::ToolDesktop::defaultScreenWidth, host::ToolDesktop::defaultScreenHeight);
    }

    // The inputs posted since the last call; each announced to the owner's queue.
    std::vector<ToolInput> posted()
    {
        // One input is taken per message, so an input that was queued without a message would be
        // absent from the result. The desktop must still exist when this is called.
        std::vector<ToolInput> all;
        host::ThreadMessage message;
        while (owner.peek(message)) {
            EXPECT_EQ(message.message, inputMessage);
            ToolInput in;
            if (desktop->takeInput(in)) all.push_back(in);
        }
        return all;
    }
    // Fills in only the type and the window's ID; the caller sets the window event's kind and its
    // data.
    static SDL_Event windowEvent(SDL_Window* window, Uint32 type)
    {
        SDL_Event event{};
        event.type = type;
        event.window.windowID = SDL_GetWindowID(window);
        return event;
    }

    std::atomic<int> wakes{0};
    // Declared before the desktop, which is built from this queue's ID and is destroyed before it.
    host::ThreadMessageQueue owner;
    std::unique_ptr<host::ToolDesktop> desktop = std::make_unique<host::ToolDesktop>(owner.id(), inputMessage);
};

TEST_F(ToolWindowPresenterTest, ShownFramesBecomeWindowsWithTheirPixels)
{
    host::ToolWindow* shown = desktop->createFrame("Shown", host::ToolRect{40, 30, 150, 45}, true, nullptr);
    host::ToolWindow* hidden = desktop->createFrame("Hidden", host::ToolRect{0, 0, 150, 45}, false, nullptr);
    desktop->createChild(*shown, host::ToolClass::Static, "  12.000", host::ToolRect{0, 0, 100, 20}, true, true);
    desktop->publish();
    EXPECT_GE(wakes.load(), 1) << "publishing wakes the video thread";
    ToolWindowPresenter::present();

    SDL_Window* window = ToolWindowPresenter::windowOf(*desktop, shown->id());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ToolWindowPresenter::windowOf(*desktop, hidden->id()), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Shown");
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{40, 30, 150, 45}));
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_UTILITY);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);

    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // Row by row, 150 pixels to a row, with the colour in the low 24 bits; the top byte is masked
    // off in the comparison below.
    const std::vector<std::uint32_t> drawn = desktop->render(*shown);
    int differing = 0;
    int dark = 0;
    for (int py = 0; py < 45; ++py) {
        for (int px = 0; px < 150; ++px) {
            Uint32 pixel = 0;
            // Rows are stepped by pitch, which can be larger than width times pixel size. Pixel
            // (2, 1) is at pitch + 2 * BytesPerPixel, and its counterpart is drawn[152].
            std::memcpy(&pixel, static_cast<const Uint8*>(surface->pixels) + py * surface->pitch + px * surface->format->BytesPerPixel,
                        surface->format->BytesPerPixel);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            const std::uint32_t rgb = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
            differing += rgb != (drawn[std::size_t(py) * 150 + px] & 0xFFFFFF);
            dark += rgb < 0x404040;
        }
    }
    EXPECT_EQ(differing, 0);
    // Without this, two equally blank pictures would pass the comparison above.
    EXPECT_GT(dark, 20) << "the value's text is drawn";

    // Hiding one and showing the other.
    desktop->show(*shown, false);
    desktop->show(*hidden, true);
    desktop->publish();
    ToolWindowPresenter::present();
    // The old pointer is still used here: hiding a frame hides its SDL window and keeps it.
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    EXPECT_NE(ToolWindowPresenter::windowOf(*desktop, hidden->id()), nullptr);

    // A desktop's windows go at the next present after it.
    const Uint32 id = SDL_GetWindowID(window);
    // The ID was read beforehand because the window pointer is no longer valid once present() has
    // destroyed the window; looking up an ID that is gone gives null.
    desktop.reset();
    ToolWindowPresenter::present();
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(ToolWindowPresenterTest, InputOnAWindowGoesToTheDesktopsOwner)
{
    host::ToolWindow* frame = desktop->createFrame("Item", host::ToolRect{200, 100, 150, 65}, true, nullptr);
    desktop->publish();
    ToolWindowPresenter::present();
    SDL_Window* window = ToolWindowPresenter::windowOf(*desktop, frame->id());
    ASSERT_NE(window, nullptr);

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(window);
    press.button.button = SDL_BUTTON_LEFT;
    // Relative to the window: with the frame at (200, 100), the owner is expected to get (205,
    // 125).
    press.button.x = 5;
    press.button.y = 25;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window);
    std::strcpy(text.text.text, "1\xC3\xA4.5");  // the non-ASCII letter is dropped
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.windowID = SDL_GetWindowID(window);
    enter.key.keysym.sym = SDLK_RETURN;
    SDL_Event moved = windowEvent(window, SDL_WINDOWEVENT);
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    moved.window.data1 = 260;
    moved.window.data2 = 140;
    SDL_Event focus = windowEvent(window, SDL_WINDOWEVENT);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(window);
    wheel.wheel.y = -2;
    wheel.wheel.mouseX = 7;
    wheel.wheel.mouseY = 8;
    // The order matters, as the checks below go by position in the queue.
    for (const SDL_Event& event : {press, text, enter, moved, focus, wheel}) EXPECT_TRUE(ToolWindowPresenter::handleEvent(event));

    const std::vector<ToolInput> in = posted();
    // One press, three characters left from the text, one for Return, then the move, the
    // activation and the wheel: 1 + 3 + 1 + 1 + 1 + 1 = 8.
    ASSERT_EQ(in.size(), 8u);
    EXPECT_EQ(in[0].kind, ToolInput::Press);
    EXPECT_EQ(in[0].x, 205);
    EXPECT_EQ(in[0].y, 125);
    EXPECT_EQ(std::string({in[1].character, in[2].character, in[3].character, in[4].character}), "1.5\r");
    EXPECT_EQ(in[5].kind, ToolInput::Moved);
    EXPECT_EQ(in[5].x, 260);
    EXPECT_EQ(in[5].y, 140);
    EXPECT_EQ(in[6].kind, ToolInput::Activated);
    EXPECT_EQ(in[7].kind, ToolInput::Wheel);
    EXPECT_EQ(in[7].turn, -2);
    // 200 + 7 and 100 + 8: the made-up move event before it reported (260, 140) but did not shift
    // the origin used here.
    EXPECT_EQ(in[7].x, 207);
    EXPECT_EQ(in[7].y, 108);
    for (const ToolInput& i : in) EXPECT_EQ(i.frame, frame->id());

    // Events of other windows, and events of no window, are not taken.
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr);
    // A copy of the accepted press with only the window ID changed, so the ID alone accounts for
    // the refusal.
    SDL_Event elsewhere = press;
    elsewhere.button.windowID = SDL_GetWindowID(other);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(ToolWindowPresenter::handleEvent(elsewhere));
    EXPECT_FALSE(ToolWindowPresenter::handleEvent(quit));
    SDL_DestroyWindow(other);
}

}  // namespace
