// The real window once: qel runs without --headless under a virtual X server; the test finds
// its window by the process id, checks the simulator's 978 x 900 client, types Control+C into
// it with the X test extension and compares the pixels of the display set into the window with
// the copy of the display buffer that qel writes; a move of the window lands in the registry,
// and closing the window ends the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/Registry.h"
#include "platform/peg/PegPngConvert.h"
#include "support/GoldenImage.h"
#include "support/QelProcess.h"
#include "support/StartupObjects.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadTesting.h"
#include "ui/VirtualXServer.h"
#include "ui/UUIWin32/CWindowPosition.h"

#if QEL_HAVE_X11TEST
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

extern char** environ;

namespace {

using namespace std::chrono_literals;

using ui_testing::VirtualDisplay;

#if QEL_HAVE_X11TEST
// The simulator's surface, with the machine's display set in at (247, 91).
constexpr int kWindowWidth = 978;
constexpr int kWindowHeight = 900;
constexpr int kDisplayLeft = 247;
constexpr int kDisplayTop = 91;

// The shown top-level window of the process with the simulator's size, or 0 (SDL makes
// windows of its own for a moment while it starts).
Window windowOf(Display* display, pid_t pid)
{
    return ui_testing::shownWindowOf(display, pid, [](Window, const XWindowAttributes& attributes) {
        return attributes.width == kWindowWidth && attributes.height == kWindowHeight;
    });
}
#endif

}  // namespace

TEST(XvfbWindowTest, TheRealWindowShowsTheDisplayBuffer)
{
#if !QEL_HAVE_X11TEST
    GTEST_SKIP() << "built without the X11 client libraries (libx11-dev, libxtst-dev; scripts/setup installs them)";
#else
    const VirtualDisplay server;
    if (!server.x()) GTEST_SKIP() << server.unavailable();
    Display* x = server.x();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(XTestQueryExtension(x, &eventBase, &errorBase, &major, &minor)) << "the X test extension";

    testing_support::TemporaryFolder home("qel-xvfb");
    testing_support::TemporaryFolder data("qel-xvfb");
    testing_support::copyStartupObjects(data.path());
    const std::filesystem::path registryFile = home.path() / "registry";
    testing_support::QelProcess qel({"--data", data.path().string(), "--trace", "UUIWin32=4,UICSim=4"},
                                    {{"HOME", home.path().string()},
                                     {"QEL_REGISTRY", registryFile.string()},
                                     {"DISPLAY", server.name()},
                                     {"SDL_VIDEODRIVER", "x11"}});
    ASSERT_TRUE(qel.waitForOutput("UUIWin32/Info/Default> Window open: 978 x 900", 30s)) << qel.output() << qel.errors();
    EXPECT_NE(qel.output().find("(x11)"), std::string::npos) << qel.output();

    Window window = 0;
    ASSERT_TRUE(testing_support::eventually([&] { return (window = windowOf(x, qel.pid())) != 0; }))
        << "a shown window of qel of 978 x 900";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));

    // The display settles once the machine is in its first mode (the welcome has gone).
    ASSERT_TRUE(qel.waitForOutput("MAIN/Info/Default> mode ", 60s)) << qel.output();

    // Control+C typed into the window writes what the display shows. The window takes the
    // keyboard once it has the focus; keys sent before that are typed again.
    XTestFakeMotionEvent(x, -1, attributes.x + kDisplayLeft + 100, attributes.y + kDisplayTop + 100, CurrentTime);
    const KeyCode control = XKeysymToKeycode(x, XK_Control_L);
    const KeyCode c = XKeysymToKeycode(x, XK_c);
    const std::string copiedLine = "UUIWin32/Info/Default> Screen copied to ScreenCopies/";
    const auto copyDisplay = [&]() -> std::string {
        const std::size_t before = testing_support::occurrences(qel.output(), copiedLine);
        for (int attempt = 0; attempt < 10; ++attempt) {
            XSetInputFocus(x, window, RevertToParent, CurrentTime);
            XSync(x, False);
            std::this_thread::sleep_for(100ms);
            XTestFakeKeyEvent(x, control, True, CurrentTime);
            XTestFakeKeyEvent(x, c, True, CurrentTime);
            XTestFakeKeyEvent(x, c, False, CurrentTime);
            XTestFakeKeyEvent(x, control, False, CurrentTime);
            XSync(x, False);
            for (int wait = 0; wait < 20; ++wait) {
                const std::string out = qel.output();
                if (testing_support::occurrences(out, copiedLine) > before) {
                    const std::size_t at = out.rfind(copiedLine) + copiedLine.size();
                    return out.substr(at, out.find('\n', at) - at);
                }
                std::this_thread::sleep_for(100ms);
            }
        }
        return {};
    };
    // The first page slides in after the first mode: the display has settled once two
    // copies in a row are the same.
    std::string name = copyDisplay();
    ASSERT_FALSE(name.empty()) << qel.output();
    for (int attempt = 0; attempt < 30; ++attempt) {
        std::this_thread::sleep_for(200ms);
        const std::string next = copyDisplay();
        ASSERT_FALSE(next.empty()) << qel.output();
        const bool same = testing_support::readBytes(data.path() / "ScreenCopies" / name) ==
                          testing_support::readBytes(data.path() / "ScreenCopies" / next);
        name = next;
        if (same) break;
    }
    PegPngConvert converter;
    const PegBitmap* copy = testing_support::decodeWith(testing_support::readBytes(data.path() / "ScreenCopies" / name), converter);
    ASSERT_NE(copy, nullptr) << name;
    ASSERT_EQ(copy->wWidth, 480);
    ASSERT_EQ(copy->wHeight, 272);

    // What the screen shows where the display lies in the window.
    int left = 0;
    int top = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child));
    // The window may show the buffer a little after the copy was written.
    int differing = 0;
    testing_support::eventually([&] {
        XImage* image = XGetImage(x, DefaultRootWindow(x), left + kDisplayLeft, top + kDisplayTop, 480, 272, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        differing = 0;
        for (int py = 0; py < 272; ++py) {
            for (int px = 0; px < 480; ++px) {
                const COLORVAL shown = static_cast<COLORVAL>(XGetPixel(image, px, py)) & PegRGBMask;
                differing += shown != (copy->Pixels32()[py * 480 + px] & PegRGBMask);
            }
        }
        XDestroyImage(image);
        return differing == 0;
    });
    EXPECT_EQ(differing, 0) << "pixels of the window that differ from the display buffer";

    // A move of the window is kept.
    XMoveWindow(x, window, 120, 60);
    XSync(x, False);
    host::Registry registry(registryFile);
    EXPECT_TRUE(testing_support::eventually([&] {
        return registry.readValue32(UUIWin32::CWindowPosition::key, "xTopLeft") == 120u &&
               registry.readValue32(UUIWin32::CWindowPosition::key, "yTopLeft") == 60u;
    }));

    // Closing the window ends the machine through its orderly end.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &close);
    XSync(x, False);
    const std::optional<int> code = qel.waitForExit(60s);
    ASSERT_TRUE(code.has_value()) << qel.output();
    EXPECT_EQ(*code, 0) << qel.errors();
    EXPECT_NE(qel.output().find("Terminate requested by the simulator"), std::string::npos) << qel.output();
    EXPECT_NE(qel.output().find("qel ends with exit code 0: the simulator window was closed"), std::string::npos) << qel.output();
#endif
}

// A start-up that fails with the window shows why in a window of its own: the Error lines up
// to the failure and the console's advice; closing it ends qel with the exit code of a fatal error.
TEST(XvfbWindowTest, AFailedStartShowsItsReasonInAWindowThatEndsQelWhenClosed)
{
#if !QEL_HAVE_X11TEST
    GTEST_SKIP() << "built without the X11 client libraries (libx11-dev, libxtst-dev; scripts/setup installs them)";
#else
    const VirtualDisplay server;
    if (!server.x()) GTEST_SKIP() << server.unavailable();
    Display* x = server.x();
    testing_support::TemporaryFolder home("qel-xvfb");
    testing_support::TemporaryFolder data("qel-xvfb");
    testing_support::copyStartupObjects(data.path());
    std::ofstream(data.path() / "CCV_ConditionSets1.xml", std::ios::binary | std::ios::trunc);
    testing_support::QelProcess qel({"--data", data.path().string()}, {{"HOME", home.path().string()},
                                                                      {"QEL_REGISTRY", (home.path() / "registry").string()},
                                                                      {"DISPLAY", server.name()},
                                                                      {"SDL_VIDEODRIVER", "x11"}});
    ASSERT_TRUE(qel.waitForOutput("SYM/FatalError/Default> ******* Fatal Error ******** in ", 60s)) << qel.output();
    Window window = 0;
    const auto named = [&](Window candidate, const XWindowAttributes&) {
        char* name = nullptr;
        const bool fits = XFetchName(x, candidate, &name) && name && std::string(name) == "qel: the start-up failed";
        if (name) XFree(name);
        return fits;
    };
    ASSERT_TRUE(testing_support::eventually([&] { return (window = ui_testing::shownWindowOf(x, qel.pid(), named)) != 0; }))
        << "a window that says the start-up failed";
    // What it says: the file to blame is among its lines, but the display never opened.
    EXPECT_EQ(qel.output().find("Window open"), std::string::npos) << qel.output();

    // Closed as a window manager closes it; asked again while qel has not ended (a loaded host
    // may take the window's first events late).
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    std::optional<int> code;
    for (int attempt = 0; attempt < 12 && !code; ++attempt) {
        XSendEvent(x, window, False, NoEventMask, &close);
        XSync(x, False);
        code = qel.waitForExit(5s);
    }
    ASSERT_TRUE(code.has_value()) << qel.output();
    EXPECT_EQ(*code, 3) << qel.errors();
    EXPECT_NE(qel.errors().find("mend that file or copy the shipped one over it"), std::string::npos) << qel.errors();
#endif
}

TEST(QelDisplayTest, HeadlessQelOpensItsDisplayOffscreenAndEndsCleanly)
{
    testing_support::TemporaryFolder home("qel-display");
    testing_support::TemporaryFolder data("qel-display");
    testing_support::copyStartupObjects(data.path());
    testing_support::QelProcess qel({"--headless", "--data", data.path().string(), "--trace", "UUIWin32=4"},
                                    {{"HOME", home.path().string()}, {"QEL_REGISTRY", (home.path() / "registry").string()}});
    ASSERT_TRUE(qel.waitForOutput("UUIWin32/Info/Default> Window open: 978 x 900", 30s)) << qel.output() << qel.errors();
    EXPECT_NE(qel.output().find("(offscreen)"), std::string::npos) << qel.output();
    qel.signal(SIGTERM);
    const std::optional<int> code = qel.waitForExit(20s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(qel.errors().empty()) << qel.errors();
}
