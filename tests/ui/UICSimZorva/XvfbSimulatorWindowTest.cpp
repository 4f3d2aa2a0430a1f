// The simulator window as a person works it: qel in its real window under a virtual X server,
// the mouse moved and pressed through the X test extension. The picture's pedal sews (the
// stitch counter grows) and its release stops the needle in its stop window; the round key
// under the display leads to setup's home and back (twice at once: the context help); from
// setup, touches alone lead to the service menu and back; and a Ctrl key held before the
// window opens starts the machine in Service. A PC tool on the link only watches (the road's
// messages, the shaft, the display).
#include "machine/USC/SewingRoad.h"

#include <string>

#include "ui/UICSimZorva/CUIWinSimulation.h"
#include "ui/UICUtil/DisplaySnapshot.h"
#include "ui/VirtualXServer.h"

#if QEL_HAVE_X11TEST
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

using namespace std::chrono_literals;

#if QEL_HAVE_X11TEST
// The display inset in the window.
constexpr int kDisplayLeft = 247;
constexpr int kDisplayTop = 91;
// The round key under the display, and the pedal half-way down (window coordinates).
constexpr int kRoundKeyX = 488, kRoundKeyY = 394;
constexpr int kPedalX = 60, kPedalY = 442;

class XvfbSimulatorWindowTest : public sewing_road::SewingRoad {
protected:
    void SetUp() override
    {
        if (!m_server.x()) GTEST_SKIP() << m_server.unavailable();
        x = m_server.x();
        display = m_server.name();
    }
    // The window of qel on the server and where it lies.
    void findWindow()
    {
        Window window = 0;
        for (auto until = std::chrono::steady_clock::now() + 60s; window == 0 && std::chrono::steady_clock::now() < until;) {
            window = ui_testing::shownWindowOf(x, qel->pid(), [](Window, const XWindowAttributes& a) {
                return a.width == UICSimZorva::CUIWinSimulation::kWidth && a.height == UICSimZorva::CUIWinSimulation::kHeight;
            });
            if (window == 0) std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(window, 0u) << "a shown window of qel of 978 x 900" << qel->output();
        Window child = 0;
        ASSERT_TRUE(XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &m_left, &m_top, &child));
    }
    // The mouse at the point of the window: moved there, and pressed or let go.
    void mouse(int wx, int wy)
    {
        XTestFakeMotionEvent(x, -1, m_left + wx, m_top + wy, CurrentTime);
        XSync(x, False);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(x, 1, down ? True : False, CurrentTime);
        XSync(x, False);
    }
    void click(int wx, int wy)
    {
        mouse(wx, wy);
        button(true);
        std::this_thread::sleep_for(50ms);
        button(false);
    }
    // A touch on the display inset, at display coordinates.
    void touch(int dx, int dy) { click(kDisplayLeft + dx, kDisplayTop + dy); }

    // The console's mode lines so far.
    std::size_t modes(const std::string& mode) const { return testing_support::occurrences(qel->output(), "mode " + mode + "\n"); }
    // Whether the machine enters the mode once more than the count within the time.
    bool entersMode(const std::string& mode, std::size_t before, std::chrono::seconds within = 30s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            if (modes(mode) > before) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Does the action, and whether the machine enters the mode after it.
    template <class Action>
    bool leadsTo(const std::string& mode, Action action)
    {
        const std::size_t before = modes(mode);
        action();
        return entersMode(mode, before);
    }
    // The display once two snapshots 300 ms apart are the same (the pages have slid in).
    std::optional<std::string> settledDisplay()
    {
        std::optional<std::string> last;
        for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
            std::optional<std::string> now = display_snapshot::snapshot(client);
            if (now && last && *now == *last) return now;
            last = std::move(now);
            std::this_thread::sleep_for(300ms);
        }
        return std::nullopt;
    }
    double stitchesTotal()
    {
        const std::string answer = run({shaft_scripts::parameterToVariable("QEL_STITCHES_TOTAL", "stitches")});
        EXPECT_TRUE(shaft_scripts::succeeded(answer)) << answer;
        return valueOf(answer, "stitches");
    }

    Display* x = nullptr;

private:
    ui_testing::VirtualDisplay m_server;
    int m_left = 0;
    int m_top = 0;
};

TEST_F(XvfbSimulatorWindowTest, ThePedalSewsAndTheRoundKeyAndTouchesLeadToSetupServiceAndBack)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4,UICSim=4"));
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s));
    ASSERT_NO_FATAL_FAILURE(findWindow());
    const double before = stitchesTotal();

    // Held half-way down, the pedal sews at the documented 140 (49 % of the speed)...
    drop();
    mouse(kPedalX, kPedalY);
    button(true);
    EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=1 Value=49"), "") << qel->output();
    EXPECT_NE(next("CMsgUMSDriveState", {"State"}, "State=1"), "") << qel->output();
    std::this_thread::sleep_for(1500ms);
    // ... and let go it stops, the needle up in its stop window.
    button(false);
    EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=0 Value=0"), "") << qel->output();
    EXPECT_NE(next("CMsgUMSMoveToWindow", {"WindowName"}, "WindowName=USC_NeedleStopTop"), "") << qel->output();
    EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=0 Reason=0"), "") << qel->output();
    std::vector<std::string> commands = {shaft_scripts::wait(300)};
    for (const std::string& c : sewing_road::readShaft("")) commands.push_back(c);
    const std::string shaft = run(commands);
    ASSERT_TRUE(shaft_scripts::succeeded(shaft)) << shaft;
    EXPECT_TRUE(sewing_road::inWindow(static_cast<int>(valueOf(shaft, "at")), 0, 7)) << shaft;
    EXPECT_EQ(valueOf(shaft, "speed"), 0.0);
    EXPECT_GT(stitchesTotal(), before) << "the stitch counter grows";

    // The round key: setup's home page, and the sewing screen again.
    const std::optional<std::string> sewing = settledDisplay();
    ASSERT_TRUE(sewing);
    ASSERT_TRUE(leadsTo("Setup::Home", [&] { click(kRoundKeyX, kRoundKeyY); })) << qel->output();
    const std::optional<std::string> home = settledDisplay();
    ASSERT_TRUE(home);
    EXPECT_NE(*home, *sewing);
    ASSERT_TRUE(leadsTo("Sewing::Default", [&] { click(kRoundKeyX, kRoundKeyY); })) << qel->output();
    EXPECT_EQ(settledDisplay(), sewing) << "the sewing screen as it was";

    // From setup to the service menu by touches alone: home, the setup menu, the machine
    // settings, their service menu, its service tile; the service menu's ESC back to setup.
    ASSERT_TRUE(leadsTo("Setup::Home", [&] { click(kRoundKeyX, kRoundKeyY); })) << qel->output();
    ASSERT_EQ(settledDisplay(), home);
    ASSERT_TRUE(leadsTo("Setup::Idle", [&] { touch(240, 68); })) << qel->output();
    ASSERT_TRUE(settledDisplay());
    touch(240, 208);
    ASSERT_TRUE(settledDisplay());
    touch(240, 208);
    ASSERT_TRUE(settledDisplay());
    ASSERT_TRUE(leadsTo("Service::Idle", [&] { touch(90, 208); })) << qel->output();
    const std::optional<std::string> service = settledDisplay();
    ASSERT_TRUE(service);
    EXPECT_NE(service, home);
    ASSERT_TRUE(leadsTo("Setup::Default", [&] { touch(432, 244); })) << qel->output();
    EXPECT_NE(settledDisplay(), service);
    // And the round key from setup back to sewing.
    ASSERT_TRUE(leadsTo("Sewing::Default", [&] { click(kRoundKeyX, kRoundKeyY); })) << qel->output();

    // Pressed twice within 350 ms on the sewing screen it asks for the context help instead.
    ASSERT_TRUE(settledDisplay());
    ASSERT_EQ(request("SUBSCRIBE CMsgVFMVirtualFunction"), "OK");
    drop();
    const std::size_t homes = modes("Setup::Home");
    click(kRoundKeyX, kRoundKeyY);
    click(kRoundKeyX, kRoundKeyY);
    EXPECT_NE(next("CMsgVFMVirtualFunction", {"FunctionId"}, "FunctionId=39"), "") << qel->output();
    EXPECT_FALSE(entersMode("Setup::Home", homes, 2s));
    shutDown();
}

TEST_F(XvfbSimulatorWindowTest, CtrlHeldBeforeTheWindowOpensStartsTheMachineInService)
{
    // Held on this connection the whole time (a key pressed by a client that then disconnects is
    // let go by the server). The desktop says it has a window manager, though none gives the new
    // window the keyboard, and the pointer is off the window: the key counts all the same.
    const Window root = DefaultRootWindow(x);
    const Window manager = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window w : {root, manager}) {
        XChangeProperty(x, w, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&manager), 1);
    }
    XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
    XTestFakeMotionEvent(x, -1, 1020, 760, CurrentTime);
    const KeyCode control = XKeysymToKeycode(x, XK_Control_L);
    XTestFakeKeyEvent(x, control, True, CurrentTime);
    XSync(x, False);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(findWindow());
    const bool service = entersMode("Service::Idle", 0, 60s);
    XTestFakeKeyEvent(x, control, False, CurrentTime);
    XSync(x, False);
    EXPECT_TRUE(service) << qel->output();
    shutDown();
}
#endif

}  // namespace
