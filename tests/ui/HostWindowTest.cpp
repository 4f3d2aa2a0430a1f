// The host window on SDL's offscreen driver, with input injected as SDL events: the 480 x 272
// client, the step confirmed once the window exists, mouse input through the pointing-device
// message into pen messages (the mouse captured while pressed), the wheel, keys and the screen
// copy, the registry position, only dirty rectangles shown, the kit's timers, and closing the
// window while the thread goes on.
#include "ui/UITesting.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <map>
#include <optional>

#include "interfaces/PDCI/PointingMessages.h"
#include "platform/Keyboard.h"
#include "platform/Registry.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPngConvert.h"
#include "support/GoldenImage.h"
#include "support/HandlerGate.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UUII/IUUIWindowManager.h"
#include "ui/UUIWin32/CPegWinScreen.h"
#include "ui/UUIWin32/CPegWinScreen32Bit.h"
#include "ui/UUIWin32/CWinMsgAdapter.h"
#include "ui/UUIWin32/CWindowPosition.h"

using namespace ui_testing;
using PDCI::CMsgPDCPointingStateChanged;
using UUIWin32::CWinMsgAdapter;

namespace {

// A flat copy of the message fields the tests compare, so whole sequences can be checked with one
// ==. For zooms, data holds the bits of a float.
struct Pen {
    std::uint16_t type;
    int x, y;
    std::int32_t data;
    bool operator==(const Pen&) const = default;
};

// Covers the screen and records its input for the test thread; holds the pointer while pressed,
// as a button does, and draws itself in one colour.
class InputLog : public PegThing {
public:
    explicit InputLog(const PegRect& rect) : PegThing(rect, 1) {}
    int Message(const PegMessage& m) override
    {
        // Showing, hiding and drawing are no input and would only disturb the sequences. The lock
        // covers just the append, so it is free again before the base class handles the message.
        if (m.wType != PM_SHOW && m.wType != PM_HIDE && m.wType != PM_DRAW) {
            std::lock_guard lock(mutex);
            seen.push_back(Pen{m.wType, m.Point.x, m.Point.y, m.lData});
        }
        // Holding the pointer makes the release arrive here even when it happens outside the
        // window. It is given back only if it is really held, since a release can come without a
        // press.
        if (m.wType == PM_LBUTTONDOWN) CapturePointer();
        if (m.wType == PM_LBUTTONUP && StatusIs(PSF_OWNS_POINTER)) ReleasePointer();
        return PegThing::Message(m);
    }
    void Draw() override
    {
        BeginDraw();
        // The tests look for this fill colour at points clear of the 3 pixel border and the text,
        // such as (10, 10) and (200, 200).
        Rectangle(mReal, PegColor(BLUE, PegRGB(40, 160, 90), CF_FILL), 3);
        DrawText(PegPoint{20, 20}, "Display", PegColor(WHITE, BLACK, CF_NONE), &PegFont16);
        EndDraw();
    }
    // Returns a copy of the messages of the given types in the order they arrived, so the caller
    // can look at it while the window thread goes on logging.
    std::vector<Pen> input(std::initializer_list<std::uint16_t> types)
    {
        std::lock_guard lock(mutex);
        std::vector<Pen> out;
        for (const Pen& p : seen) {
            if (std::find(types.begin(), types.end(), p.type) != types.end()) out.push_back(p);
        }
        return out;
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        seen.clear();
    }

    // Guards seen, which the window thread fills and the test thread reads.
    std::mutex mutex;
    std::vector<Pen> seen;
};

using ui_testing::Pointer;

// Runs the real adapter on the window thread while the test thread injects SDL events and waits
// for their effects. Whatever touches the widgets or the SDL window goes through onWindowThread().
class HostWindowTest : public WindowThreadTest {
protected:
    void SetUp() override
    {
        WindowThreadTest::SetUp();
        // The optional tells a variable that was not set from an empty one, so TearDown can unset
        // it or restore it.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) oldDriver = driver;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The registry is switched to a file in the test's own directory, so a saved window
        // position or screen depth neither comes from the user's settings nor ends up there.
        oldRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(root / "registry");
        // The display size is static and outlives the test, so TearDown has to set it back to 320
        // x 240.
        UUII::IUUIWindowManager::displayWidth = 480;
        UUII::IUUIWindowManager::displayHeight = 272;
        // The pointing state is static too. It is cleared before and after each test, so a button
        // left pressed in one cannot reach the next.
        CMsgPDCPointingStateChanged::resetState();
    }
    void TearDown() override
    {
        // The window closes first, while the registry file, the display size and the video driver
        // it was opened with are still in force.
        close();
        // The subscription was made on the listener's thread and is given up there.
        if (pointer) other->run([&] { pointer.reset(); });
        UUII::IUUIWindowManager::displayWidth = 320;
        UUII::IUUIWindowManager::displayHeight = 240;
        host::setRegistryFile(oldRegistry);
        if (oldDriver) {
            ::setenv("SDL_VIDEODRIVER", oldDriver->c_str(), 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
        CMsgPDCPointingStateChanged::resetState();
        WindowThreadTest::TearDown();
    }

    // Opens the window with the input log on the whole display.
    void open()
    {
        onWindowThread([&] { adapter = new CWinMsgAdapter; });
        // The step's token is done only when the window exists, so nothing after the wait meets a
        // half-made display. The step is a local and has to live until then. A failed assertion
        // leaves only open(), not the test that called it.
        StepDone step;
        window->startWinLoop(adapter, step.token());
        ASSERT_TRUE(eventually([&] { return step.done.load(); }));
        onWindowThread([&] {
            // PegRect includes its last column and row: 0 to 479 and 0 to 271 are 480 x 272
            // pixels.
            log = std::make_unique<InputLog>(PegRect(0, 0, 479, 271));
            PegThing::Presentation()->Add(log.get());
        });
    }
    void close()
    {
        // Without a window there is nothing to end, which lets TearDown call this after a test
        // that closed the window itself. Such a test has to free its log on the window thread,
        // since the reset below is then not reached.
        if (!CWinMsgAdapter::getCurrent()) return;
        window->terminateWinLoop();
        // terminateWinLoop() does not wait for the end, so the loop is watched until no adapter is
        // current. The log is freed only after that.
        EXPECT_TRUE(eventually([] { return CWinMsgAdapter::getCurrent() == nullptr; }));
        onWindowThread([&] { log.reset(); });
    }
    void inject(SDL_Event event)
    {
        event.common.timestamp = SDL_GetTicks();
        // SDL_PushEvent copies the event into SDL's queue and returns 1 on success, 0 if a filter
        // dropped it and a negative value on an error. The queue may be filled from another
        // thread, so no detour over the window thread is needed.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void mouse(std::uint32_t type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so only the member that belongs to the type may be filled.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        inject(e);
    }
    void key(std::uint32_t type, SDL_Keycode sym, std::uint16_t mod = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        inject(e);
    }
    void text(const char* typed)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event is zeroed and the copy stops one byte short of the buffer, so the text always
        // ends in a zero; longer text is cut off.
        std::strncpy(e.text.text, typed, sizeof e.text.text - 1);
        inject(e);
    }
    void windowEvent(std::uint8_t what, int data1 = 0, int data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        inject(e);
    }
    // Subscribes on a thread of its own, so the tests see the pointing messages as another program
    // would. Call it before the input it should hear.
    void listen()
    {
        other = &make<thread_manager_testing::OnThread>(registered("Listener").getThread());
        other->run([&] { pointer = MSGI::makeSubscribed<Pointer>(); });
    }
    // The position SDL gives the window.
    std::pair<int, int> position()
    {
        std::pair<int, int> at;
        // The window belongs to the window thread, so SDL is asked there; the call has finished
        // before the pair is returned.
        onWindowThread([&] { SDL_GetWindowPosition(CWinMsgAdapter::getCurrent()->getWindow(), &at.first, &at.second); });
        return at;
    }

    // Set anew by each open(). Whether a window still runs is told by getCurrent(), not by this
    // pointer.
    CWinMsgAdapter* adapter = nullptr;
    std::unique_ptr<InputLog> log;
    std::unique_ptr<Pointer> pointer;
    thread_manager_testing::OnThread* other = nullptr;
    std::optional<std::string> oldDriver;
    std::filesystem::path oldRegistry;
};

}  // namespace

TEST_F(HostWindowTest, TheWindowHasTheDisplaysClientAndTheStepEndsOnlyOnceItExists)
{
    // Looks at the window at the very moment the step is reported done; a check made later by the
    // test thread could not tell whether the window came in time.
    class Watch : public StepDone {
    public:
        void stepDone() override
        {
            CWinMsgAdapter* a = CWinMsgAdapter::getCurrent();
            windowExisted = a && a->getWindow() && PegThing::Presentation();
            // The base class comes last: it sets the flag the test waits for, so windowExisted is
            // already written when the test reads it.
            StepDone::stepDone();
        }
        std::atomic<bool> windowExisted{false};
    } step;
    onWindowThread([&] { adapter = new CWinMsgAdapter; });
    window->startWinLoop(adapter, step.token());
    ASSERT_TRUE(eventually([&] { return step.done.load(); }));
    EXPECT_TRUE(step.windowExisted);
    int width = 0;
    int height = 0;
    onWindowThread([&] {
        SDL_GetWindowSize(adapter->getWindow(), &width, &height);
        // The screen keeps 273 rows for a client of 272; the last row is drawn but never shown.
        EXPECT_EQ(PegThing::Screen()->GetYRes(), 273) << "one row more than the client";
    });
    EXPECT_EQ(width, 480);
    EXPECT_EQ(height, 272);
    // Without saved values the window lies in the middle of the desktop.
    SDL_Rect desktop{};
    onWindowThread([&] { ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0); });
    // On a desktop of 1024 x 768 at the origin this would be (1024 - 480) / 2 = 272 and (768 -
    // 272) / 2 = 248.
    EXPECT_EQ(position(), std::make_pair(desktop.x + (desktop.w - 480) / 2, desktop.y + (desktop.h - 272) / 2));
}

TEST_F(HostWindowTest, WithoutADisplayTheWindowRunsOffscreen)
{
    std::optional<std::string> display;
    // Copied for the same reason as the video driver: the string of getenv may not survive the
    // setenv below.
    if (const char* d = std::getenv("DISPLAY")) display = d;
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("DISPLAY", ":9999", 1);
    // The x11 driver finds no server at this display, so opening succeeds only if the adapter
    // turns to the offscreen driver. DISPLAY matters only while opening and is put back at once;
    // TearDown restores the video driver.
    open();
    if (display) {
        ::setenv("DISPLAY", display->c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
    EXPECT_TRUE(lines.waitFor("UUIWin32", "No display ("));
    std::string driver;
    onWindowThread([&] { driver = SDL_GetCurrentVideoDriver(); });
    EXPECT_EQ(driver, "offscreen");
}

TEST_F(HostWindowTest, MouseInputBecomesPointingMessagesAndThenPenMessages)
{
    listen();
    open();
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    mouse(SDL_MOUSEMOTION, 120, 60);
    mouse(SDL_MOUSEMOTION, 120, 60);  // the same place: nothing
    mouse(SDL_MOUSEBUTTONUP, 130, 70);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    // A position outside the client is passed on as it is, negative or beyond 272, and not clamped
    // to the edge.
    mouse(SDL_MOUSEBUTTONUP, -25, 400);  // released outside the window
    // The pen messages and the pointing messages arrive on two different threads, so both have to
    // be waited for.
    ASSERT_TRUE(eventually([&] { return log->input({PM_LBUTTONUP}).size() == 2 && pointer->all().size() == 5; }));
    // The first number is 1 for a press, 2 for a move and 0 for a release; the last two are x and
    // y. Six events give five messages, since the repeated move is dropped.
    EXPECT_EQ(pointer->all(), (std::vector<std::array<std::int32_t, 4>>{
                                  {1, 1, 100, 50}, {2, 1, 120, 60}, {0, 1, 130, 70}, {1, 1, 10, 10}, {0, 1, -25, 400}}));
    EXPECT_EQ(log->input({PM_LBUTTONDOWN, PM_POINTER_MOVE, PM_LBUTTONUP}),
              (std::vector<Pen>{{PM_LBUTTONDOWN, 100, 50, 1},
                                {PM_POINTER_MOVE, 120, 60, 1},
                                {PM_LBUTTONUP, 130, 70, 0},
                                {PM_LBUTTONDOWN, 10, 10, 1},
                                {PM_LBUTTONUP, -25, 400, 0}}));
    EXPECT_EQ(log->input({PM_POINTER_EXIT}).size(), 1u) << "the pointer left the thing it pressed";
}

TEST_F(HostWindowTest, AMoveAlongOneAxisIsAMoveAndAHeldButtonIsReleasedWhenTheWindowLosesFocus)
{
    listen();
    open();
    // Each move is waited for: the pointing messages fold moves that come close together.
    const auto lastIs = [&](std::array<std::int32_t, 4> expected) {
        return eventually([&] {
            const auto all = pointer->all();
            return !all.empty() && all.back() == expected;
        });
    };
    // Moves are reported without a pressed button as well.
    mouse(SDL_MOUSEMOTION, 100, 50);
    ASSERT_TRUE(lastIs({2, 1, 100, 50}));
    mouse(SDL_MOUSEMOTION, 130, 50);
    EXPECT_TRUE(lastIs({2, 1, 130, 50})) << "along x only";
    mouse(SDL_MOUSEMOTION, 130, 80);
    EXPECT_TRUE(lastIs({2, 1, 130, 80})) << "along y only";
    mouse(SDL_MOUSEBUTTONDOWN, 130, 80);
    ASSERT_TRUE(lastIs({1, 1, 130, 80}));
    const auto releases = [&] {
        const auto all = pointer->all();
        return std::count_if(all.begin(), all.end(), [](const auto& p) { return p[0] == 0; });
    };
    // Leaving the window keeps the button held.
    windowEvent(SDL_WINDOWEVENT_LEAVE);
    // The leave event itself gives no message to wait for. Once this move has arrived, the leave
    // is behind it, and only then does the count of no releases mean something.
    mouse(SDL_MOUSEMOTION, 129, 80);
    ASSERT_TRUE(lastIs({2, 1, 129, 80}));
    EXPECT_EQ(releases(), 0);
    // Losing the focus releases it, once.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Again the move marks the end: both focus events have been served when it arrives, so a
    // second release would be seen.
    mouse(SDL_MOUSEMOTION, 131, 80);
    ASSERT_TRUE(lastIs({2, 1, 131, 80}));
    const auto all = pointer->all();
    ASSERT_GE(all.size(), 2u);
    // The focus event carries no position; the release takes the last known one, (129, 80).
    EXPECT_EQ(all[all.size() - 2], (std::array<std::int32_t, 4>{0, 1, 129, 80})) << "released at the focus loss";
    EXPECT_EQ(releases(), 1);
    EXPECT_TRUE(eventually([&] { return log->input({PM_LBUTTONUP}).size() == 1; }));
}

TEST_F(HostWindowTest, MouseInputBeforeMessagingStartsIsDropped)
{
    listen();
    open();
    const auto press = [&](int x) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        // The event is handed straight to the adapter, so it is completely handled when the call
        // returns. Through SDL's queue it might be served only after messaging has started again.
        onWindowThread([&] { adapter->handleEvent(e); });
    };
    MSGI::IMsgChannel::resetMessaging();
    press(100);
    MSGI::IMsgChannel::startMessaging();
    // The second press has to come through although no release lies between the two. Its x of 101
    // tells it from the dropped one.
    press(101);
    ASSERT_TRUE(eventually([&] { return !log->input({PM_LBUTTONDOWN}).empty() && !pointer->all().empty(); }));
    // Waiting for the second press and then comparing the whole list shows that the first was
    // dropped and not merely late.
    EXPECT_EQ(pointer->all(), (std::vector<std::array<std::int32_t, 4>>{{1, 1, 101, 0}}));
    EXPECT_EQ(log->input({PM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(HostWindowTest, TheWheelZoomsAtTheCursor)
{
    open();
    // The wheel events below set only the turn, so the place of the zoom comes from this move.
    mouse(SDL_MOUSEMOTION, 200, 100);
    for (int turn : {1, -1}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = turn;
        inject(e);
    }
    ASSERT_TRUE(eventually([&] { return log->input({PM_ZOOM}).size() == 2; }));
    const std::vector<Pen> zooms = log->input({PM_ZOOM});
    EXPECT_EQ(zooms[0].x, 200);
    EXPECT_EQ(zooms[0].y, 100);
    // The factor travels as the bits of a float in the integer field: one step forward is 1.2, one
    // step back 0.8.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(zooms[0].data), 1.2f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(zooms[1].data), 0.8f);
}

TEST_F(HostWindowTest, TwoFingersOnTheTouchScreenZoom)
{
    open();
    const auto finger = [&](std::uint32_t type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        // SDL gives touch positions as fractions of the window, so client pixels are divided by
        // its width and height: x 240 becomes 0.5.
        e.tfinger.x = x / 480.0f;
        e.tfinger.y = y / 272.0f;
        inject(e);
    };
    finger(SDL_FINGERDOWN, 1, 200, 100);
    finger(SDL_FINGERDOWN, 2, 300, 100);
    // The fingers start 100 apart. At 120 the zoom begins, and at 240 the factor is 240 / 120 = 2,
    // with the middle at (200 + 440) / 2 = 320.
    finger(SDL_FINGERMOTION, 2, 320, 100);
    finger(SDL_FINGERMOTION, 2, 440, 100);
    finger(SDL_FINGERUP, 2, 440, 100);
    ASSERT_TRUE(eventually([&] { return log->input({PM_ZOOM_END}).size() == 1; }));
    const std::vector<Pen> zooms = log->input({PM_ZOOM_BEGIN, PM_ZOOM, PM_ZOOM_END});
    ASSERT_EQ(zooms.size(), 3u);
    EXPECT_EQ(zooms[1].type, PM_ZOOM);
    EXPECT_EQ(zooms[1].x, 320) << "between the fingers, in client pixels";
    // The way through fractions and back rounds a little, hence the tolerance.
    EXPECT_NEAR(std::bit_cast<float>(zooms[1].data), 2.0f, 0.01f);
}

TEST_F(HostWindowTest, KeysBecomeKeyMessagesAndControlCCopiesTheDisplay)
{
    open();
    key(SDL_KEYDOWN, SDLK_DELETE);
    key(SDL_KEYUP, SDLK_DELETE);
    // A character comes from the text event and not from a key-down. The next key-up releases it,
    // whichever key that is.
    text("a");
    key(SDL_KEYUP, SDLK_a);
    key(SDL_KEYUP, SDLK_b);               // the last character went with the first key-up
    key(SDL_KEYDOWN, SDLK_DELETE, KMOD_LALT);  // a table key with Alt: dropped
    key(SDL_KEYDOWN, SDLK_RETURN);
    key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL);
    // The copy was injected last, so once it is there the list below is complete, and a message
    // for the dropped key would show in it.
    ASSERT_TRUE(eventually([&] { return !log->input({PM_COPY}).empty(); }));
    EXPECT_EQ(log->input({PM_KEY, PM_KEY_RELEASE, PM_COPY}),
              (std::vector<Pen>{{PM_KEY, 0, 0, PK_DELETE},
                                {PM_KEY_RELEASE, 0, 0, PK_DELETE},
                                {PM_KEY, 0, 0, 'a'},
                                {PM_KEY_RELEASE, 0, 0, 'a'},
                                {PM_KEY, 0, 0, 13},
                                {PM_COPY, 0, 0, 3}}));

    // The copy is a PNG of the display.
    std::string copy;
    std::vector<COLORVAL> shown;
    // File name and pixels are fetched in one go on the window thread, so nothing can be drawn
    // between the two. Only the 272 shown rows are taken.
    onWindowThread([&] {
        copy = adapter->getLastScreenCopy();
        const PegScreen* screen = PegThing::Screen();
        for (int y = 0; y < 272; ++y) shown.insert(shown.end(), screen->GetDisplayRow(y), screen->GetDisplayRow(y) + 480);
    });
    ASSERT_EQ(copy.rfind("ScreenCopies\\EmulatorScreen-", 0), 0u) << copy;
    // The reported name has a backslash as separator; the part after it is joined to the host's
    // own path.
    const std::filesystem::path file = root / "ScreenCopies" / copy.substr(copy.find('\\') + 1);
    PegPngConvert converter;
    const PegBitmap* picture = testing_support::decodeWith(testing_support::readBytes(file), converter);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->wWidth, 480);
    ASSERT_EQ(picture->wHeight, 272);
    // PNG loses nothing, so every pixel has to match the display.
    EXPECT_EQ(std::vector<COLORVAL>(picture->Pixels32(), picture->Pixels32() + 480 * 272), shown);
    EXPECT_EQ(shown[10 * 480 + 10], PegRGB(40, 160, 90)) << "the display shows what was drawn";
}

// The machine reads the Ctrl key at start-up: either Ctrl key holds it until the last is up.
TEST_F(HostWindowTest, TheCtrlKeysAreReportedToTheMachine)
{
    open();
    // Handles one key event on the window thread and then reads what the machine would read. The
    // modifiers are given as SDL would report them after the key.
    const auto heldAfter = [&](std::uint32_t type, SDL_Keycode sym, std::uint16_t mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        onWindowThread([&] { adapter->handleEvent(e); });
        return host::isCtrlKeyHeld();
    };
    EXPECT_TRUE(heldAfter(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL));
    EXPECT_TRUE(heldAfter(SDL_KEYDOWN, SDLK_RCTRL, KMOD_CTRL));
    // The left key is up but the right one still counts, as the modifiers say. Letting go of
    // another key changes nothing, even with no modifier set.
    EXPECT_TRUE(heldAfter(SDL_KEYUP, SDLK_LCTRL, KMOD_RCTRL));
    EXPECT_TRUE(heldAfter(SDL_KEYUP, SDLK_a, 0)) << "only the Ctrl keys tell";
    EXPECT_FALSE(heldAfter(SDL_KEYUP, SDLK_RCTRL, 0));
    // The key state belongs to the whole process; a failed check above must not leave it held for
    // the next test.
    host::setCtrlKeyHeld(false);
}

TEST_F(HostWindowTest, AMoveIsKeptInTheRegistryAndASavedPositionIsUsedClampedToTheScreen)
{
    open();
    windowEvent(SDL_WINDOWEVENT_MOVED, 33, 44);
    host::Registry& registry = host::currentUserRegistry();
    // The move is saved on the window thread, so the values are waited for before the window is
    // closed and opened again.
    EXPECT_TRUE(eventually([&] {
        return registry.readValue32(UUIWin32::CWindowPosition::key, "xTopLeft") == 33u &&
               registry.readValue32(UUIWin32::CWindowPosition::key, "yTopLeft") == 44u;
    }));
    close();
    open();
    EXPECT_EQ(position(), std::make_pair(33, 44));
    close();
    // The registry holds unsigned numbers: -50 is stored as 4294967246 and has to be read back as
    // negative to be clamped to 0.
    registry.writeValue32(UUIWin32::CWindowPosition::key, "xTopLeft", std::uint32_t(-50));
    registry.writeValue32(UUIWin32::CWindowPosition::key, "yTopLeft", std::uint32_t(-50));
    open();
    EXPECT_EQ(position(), std::make_pair(0, 0));
    close();
    // A value of the wrong type is reported and left alone.
    registry.writeString(UUIWin32::CWindowPosition::key, "xTopLeft", "left");
    open();
    EXPECT_TRUE(lines.waitFor("UUIWin32", "The registry value"));
    // A bad xTopLeft does not spoil yTopLeft, whose value still gives row 0. The column is left
    // unchecked here.
    EXPECT_EQ(position().second, 0);
}

TEST_F(HostWindowTest, OnlyTheDirtyRectangleIsShownAndNeverTheLastRow)
{
    open();
    struct Upload {
        std::uint32_t count;
        PegRect last;
        std::uint64_t pixels;
    };
    // Redraws an area and returns what this alone sent to the window, as the difference of the
    // counters before and after. All of it runs in one call on the window thread, so no other
    // drawing gets in between.
    const auto drawn = [&](const PegRect& area) {
        Upload u{};
        onWindowThread([&] {
            // The cast holds because no screen depth is set in this test's registry, which gives
            // the 32-bit screen.
            auto* screen = static_cast<UUIWin32::CPegWinScreen32Bit*>(PegThing::Screen());
            const std::uint32_t before = screen->getUploadCount();
            const std::uint64_t pixels = screen->getUploadedPixels();
            PegThing::Presentation()->Redraw(area);
            u = Upload{screen->getUploadCount() - before, screen->getLastUpload(), screen->getUploadedPixels() - pixels};
        });
        return u;
    };
    const Upload button = drawn(PegRect(10, 10, 89, 39));
    EXPECT_EQ(button.count, 1u);
    EXPECT_EQ(button.last, PegRect(10, 10, 89, 39));
    // Both edges count: columns 10 to 89 are 80 and rows 10 to 39 are 30, so 2400 pixels.
    EXPECT_EQ(button.pixels, 80u * 30u);
    const Upload bottom = drawn(PegRect(0, 250, 479, 272));
    // Row 272 exists only on the screen, not in the window, so the area is cut at 271. An area of
    // that row alone leaves nothing to show and makes no upload.
    EXPECT_EQ(bottom.last, PegRect(0, 250, 479, 271));
    const Upload lastRow = drawn(PegRect(0, 272, 479, 272));
    EXPECT_EQ(lastRow.count, 0u);
}

TEST_F(HostWindowTest, TheTickDrivesTheKitsTimersAndRestsWhileNoneRuns)
{
    open();
    const auto ticking = [&] {
        bool on = true;
        onWindowThread([&] { on = CWinMsgAdapter::getCurrent()->isTicking(); });
        return on;
    };
    // The pump sets its tick before it waits.
    EXPECT_TRUE(eventually([&] { return !ticking(); }));
    // Each time from a resting tick: two ticks are at least one period.
    for (std::size_t round = 1; round <= 2; ++round) {
        const auto set = std::chrono::steady_clock::now();
        // Timer 5 fires once after two ticks and does not repeat, so nothing is left to tick for
        // afterwards. Its number comes back as the data of PM_TIMER.
        onWindowThread([&] { log->SetTimer(5, 2, 0); });
        EXPECT_TRUE(eventually(ticking));
        ASSERT_TRUE(eventually([&] { return log->input({PM_TIMER}).size() == round; }));
        // Measured from before the timer was set, with 5 ms of slack.
        EXPECT_GE(std::chrono::steady_clock::now() - set, std::chrono::milliseconds(CWinMsgAdapter::kTickMs - 5));
        EXPECT_EQ(log->input({PM_TIMER})[round - 1].data, 5);
        EXPECT_TRUE(eventually([&] { return !ticking(); }));
    }
}

TEST_F(HostWindowTest, AnEventFromAnotherThreadIsServedAtOnceWhileTheWindowWaits)
{
    open();
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // An empty call returns once the window thread has run it, so the time is that of a full
        // round trip.
        onWindowThread([] {});
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(latencies.begin(), latencies.end());
    // The median is taken so that single slow rounds on a busy machine do not fail the test. If
    // calls were served only at the tick, most would wait for a large part of the 50 ms.
    EXPECT_LT(latencies[latencies.size() / 2], 25.0) << "median in ms, far below the 50 ms tick";
}

TEST_F(HostWindowTest, ClosingTheWindowEndsTheLoopWhileTheThreadGoesOn)
{
    open();
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(eventually([] { return CWinMsgAdapter::getCurrent() == nullptr; }));
    EXPECT_TRUE(lines.waitFor("UUIWin32", "The display window was closed"));
    // What the application still holds may be asked to draw: the kit is gone, nothing happens.
    onWindowThread([&] {
        // That this call runs at all shows the thread outlived its window.
        EXPECT_EQ(PegThing::Presentation(), nullptr);
        EXPECT_EQ(PegThing::Screen(), nullptr);
        log->Invalidate();
        log->Draw();
        log->SetTimer(1, 1, 0);
        window->pushPegMessage(PegMessage(PM_DRAW));
    });
    // close() returns early now that no adapter is current, so the log is freed here, on the
    // thread that used it.
    onWindowThread([&] { log.reset(); });
}

namespace {

// A thing of a box's content that counts the live ones.
class Counted : public PegThing {
public:
    explicit Counted(const PegRect& rect) : PegThing(rect, 0) { ++live; }
    ~Counted() override { --live; }
    // Atomic, since the window thread makes and frees the things while the test thread reads the
    // count.
    static inline std::atomic<int> live{0};
};

// A box whose content is a tree of ten counted things.
class CountedBox : public UICUtil::IUIWinMsgBox {
public:
    using IUIWinMsgBox::IUIWinMsgBox;
    PegThing* createContent() override
    {
        auto* root = new Counted(PegRect(0, 0, 479, 271));
        // One root, three rows and two things in each row make ten. Row i spans y 10 + 80 * i to
        // 80 + 80 * i, so the last one lies at 170 to 240.
        for (std::int16_t i = 0; i < 3; ++i) {
            auto* row = new Counted(PegRect(10, std::int16_t(10 + 80 * i), 469, std::int16_t(80 + 80 * i)));
            row->Add(new Counted(PegRect(20, std::int16_t(20 + 80 * i), 120, std::int16_t(70 + 80 * i))), false);
            row->Add(new Counted(PegRect(140, std::int16_t(20 + 80 * i), 240, std::int16_t(70 + 80 * i))), false);
            root->Add(row, false);
        }
        return root;
    }
};

// Runs each box modally and tells whether one is open.
class CountedBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    // The box lives on the stack for the length of this call, so the pointer given out through
    // openBox is good only while it runs. It is set before doModal(), which returns only when the
    // box has ended.
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter,
                         UICUtil::IUIWinMsgBox** openBox) override
    {
        CountedBox box(kind, text, parameter);
        if (openBox != nullptr) *openBox = &box;
        open = true;
        const std::int32_t result = box.doModal();
        open = false;
        return result;
    }
    std::atomic<bool> open{false};
};

// Opens a box when its message comes through the kit's queue and keeps the answer.
class BoxOpener : public PegThing {
public:
    static constexpr std::uint16_t kOpen = FIRST_USER_MESSAGE + 1;
    BoxOpener() : PegThing(PegRect(0, 0, 0, 0), 0) {}
    int Message(const PegMessage& m) override
    {
        if (m.wType != kOpen) return PegThing::Message(m);
        // This blocks inside the handling of a message while the box runs its own loop on the
        // window thread. The answer stays -1 until that loop has ended.
        result = UICUtil::IUIWinMsgBox::execute(1, "Replace the needle?", nullptr, nullptr);
        return 0;
    }
    std::atomic<std::int32_t> result{-1};
};

}  // namespace

TEST_F(HostWindowTest, ClosingTheWindowWhileAMessageBoxIsOpenEndsTheBoxAndFreesItsWidgetTree)
{
    auto* boxes = new CountedBoxes;
    UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
    // Removes the factory on every way out of the test, also when an assertion returns early. The
    // pointer boxes is good until then.
    struct FactoryGone {
        ~FactoryGone() { UICUtil::IUIWinMsgBox::IFactory::deleteInstance(); }
    } factoryGone;
    open();
    BoxOpener opener;
    // The message is only queued here. Opening the box directly in this call would keep the test
    // thread waiting until the box ended.
    onWindowThread([&] { window->pushPegMessage(PegMessage(BoxOpener::kOpen, &opener)); });
    // The box makes its content on the window thread once it runs.
    ASSERT_TRUE(eventually([&] { return boxes->open.load() && Counted::live.load() == 10; })) << Counted::live.load();
    // The box's own loop still serves calls from other threads, otherwise this one would not
    // return.
    onWindowThread([&] {
        PegThing* top = PegThing::Presentation()->First();
        ASSERT_NE(top, nullptr);
        EXPECT_NE(top, log.get()) << "the box's dialog is on top";
    });

    windowEvent(SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(eventually([] { return CWinMsgAdapter::getCurrent() == nullptr; }));
    EXPECT_TRUE(eventually([&] { return !boxes->open.load(); }));
    // A box ended by the closing window reports the same as one the user did not confirm.
    EXPECT_EQ(opener.result.load(), UICUtil::IUIWinMsgBox::kNotConfirmed);
    EXPECT_EQ(Counted::live.load(), 0) << "the dialog went with its content";
    // As after any close made by the test itself, the log has to be freed here.
    onWindowThread([&] { log.reset(); });
}

namespace {

// The host window with the screen depth of the registry setting.
class HostScreenDepthTest : public HostWindowTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        // Written after the base class has switched to the test's registry file and before open(),
        // because the depth is read when the window is made.
        host::currentUserRegistry().writeValue32(UUIWin32::CPegWinScreen::settingsKey, UUIWin32::CPegWinScreen::depthName,
                                                 static_cast<std::uint32_t>(GetParam()));
    }
    // The colour of a pixel of the window's surface.
    COLORVAL shownAt(int x, int y)
    {
        COLORVAL colour = 0;
        onWindowThread([&] {
            SDL_Surface* surface = SDL_GetWindowSurface(adapter->getWindow());
            ASSERT_NE(surface, nullptr);
            std::uint32_t value = 0;
            // The pitch is the length of a row in bytes and may include padding, so it cannot be
            // replaced by width times pixel size.
            const auto* at = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
            // A pixel takes one to four bytes and need not be aligned, so its bytes are copied
            // into a zeroed value. This gives the pixel's value on a little-endian machine.
            std::memcpy(&value, at, surface->format->BytesPerPixel);
            std::uint8_t r = 0, g = 0, b = 0;
            SDL_GetRGB(value, surface->format, &r, &g, &b);
            colour = PegRGB(r, g, b);
        });
        return colour;
    }
};

std::string depthName(const ::testing::TestParamInfo<std::int32_t>& info)
{
    // gtest allows only letters and digits in such a name, and each has to be unique: "32Bits",
    // "24Bits" and so on.
    return std::to_string(info.param) + "Bits";
}

}  // namespace

TEST_P(HostScreenDepthTest, TheWindowShowsTheDrawnColoursOfTheDepthAndOnlyTheDirtyRectangle)
{
    open();
    UUIWin32::CPegWinScreen* screen = adapter->getScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getBitsPerPixel(), GetParam());
    onWindowThread([&] { PegThing::Presentation()->Redraw(PegRect(0, 0, 479, 272)); });
    // The log's fill (40, 160, 90) as the depth holds it.
    const std::map<std::int32_t, COLORVAL> fill = {
        {32, PegRGB(40, 160, 90)}, {24, PegRGB(40, 160, 90)}, {16, PegRGB(41, 164, 90)}, {8, PegRGB(36, 145, 85)}};
    EXPECT_EQ(shownAt(200, 200), fill.at(GetParam()));
    onWindowThread([&] { EXPECT_EQ(PegThing::Screen()->GetDisplayRow(200)[200], fill.at(GetParam())); });
    // The redrawn area's edge columns and rows are shown too.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{479, 0}, std::pair{0, 270}, std::pair{479, 270}, std::pair{479, 200}}) {
        COLORVAL drawn = 0;
        // x and y are copied by name because they are structured bindings, which not every
        // compiler lets a lambda capture directly.
        onWindowThread([&, x = x, y = y] { drawn = PegThing::Screen()->GetDisplayRow(y)[x]; });
        EXPECT_EQ(shownAt(x, y), drawn) << x << ", " << y;
    }

    std::uint32_t count = 0;
    PegRect last;
    onWindowThread([&] {
        const std::uint32_t before = screen->getUploadCount();
        // Only the lower strip is redrawn, so the upload must be that strip and not the whole
        // window, cut at row 271 as with 32 bits.
        PegThing::Presentation()->Redraw(PegRect(0, 250, 479, 272));
        count = screen->getUploadCount() - before;
        last = screen->getLastUpload();
    });
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(last, PegRect(0, 250, 479, 271)) << "never the last row";
}

TEST_P(HostScreenDepthTest, ACaptureOfTheScreenHasItsDepthAndTheCopyIsAPictureExceptAtEightBits)
{
    open();
    onWindowThread([&] {
        PegThing::Presentation()->Redraw(PegRect(0, 0, 479, 272));
        PegCapture capture;
        PegThing::Screen()->Capture(&capture, PegRect(0, 0, 479, 272));
        ASSERT_TRUE(capture.IsValid());
        EXPECT_EQ(capture.Bitmap()->uBitsPix, GetParam());
        // A capture at 8 bits carries no flag; the other three depths are marked as native.
        EXPECT_EQ(capture.Bitmap()->uFlags, GetParam() == 8 ? 0 : BMF_NATIVE);
    });
    key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL);
    ASSERT_TRUE(eventually([&] { return !log->input({PM_COPY}).empty(); }));
    std::string copy;
    onWindowThread([&] { copy = adapter->getLastScreenCopy(); });
    // PM_COPY is sent at each depth, but at 8 bits no picture is written and the name stays empty.
    EXPECT_EQ(copy.empty(), GetParam() == 8) << copy;
}

// Each of the two tests above runs once per depth, eight runs in all.
INSTANTIATE_TEST_SUITE_P(Depths, HostScreenDepthTest, ::testing::Values(32, 24, 16, 8), depthName);

TEST_F(HostWindowTest, AScreenDepthThatIsNoneOfTheFourIsAWarningAndThirtyTwoBits)
{
    // 15 is a proper number in the registry but none of 32, 24, 16 and 8. The window must open all
    // the same, with the 32-bit screen and a warning that names the value.
    host::currentUserRegistry().writeValue32(UUIWin32::CPegWinScreen::settingsKey, UUIWin32::CPegWinScreen::depthName, 15);
    open();
    EXPECT_EQ(adapter->getScreen()->getBitsPerPixel(), 32);
    EXPECT_TRUE(lines.waitFor("UUIWin32", "The registry value Software\\Halvorn\\Qel\\UUIWin32\\ScreenDepth 15 is no screen depth"));
}
