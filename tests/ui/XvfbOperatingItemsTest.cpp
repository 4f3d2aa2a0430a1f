// The operating-items window of the running program under a virtual X server: with
// "DisplayItems" 1 qel shows the "List of Controls" and the pedal's item window where the
// registry keeps it; a value typed into the pedal's edit box with Enter reaches the emulated
// pedal, and the window then shows the value the emulator reports, drawn as the tool windows
// draw it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "emulator/PFGWin32/COperatingItemControl.h"
#include "emulator/PFGWin32/CPlatformEmulatorStandardGuiMGR.h"
#include "platform/Registry.h"
#include "platform/ThreadMessages.h"
#include "platform/ToolWindows.h"
#include "support/BuildPaths.h"
#include "support/QelProcess.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadTesting.h"
#include "ui/VirtualXServer.h"

#if QEL_HAVE_X11TEST
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

using namespace std::chrono_literals;
using PFGWin32::COperatingItemControl;

#if QEL_HAVE_X11TEST
// The shown top-level window of the process with that title, or 0.
Window windowNamed(Display* display, pid_t pid, const std::string& title)
{
    return ui_testing::shownWindowOf(display, pid, [&](Window window, const XWindowAttributes&) {
        char* name = nullptr;
        const bool named = XFetchName(display, window, &name) && name && title == name;
        if (name) XFree(name);
        return named;
    });
}

// Pixels of the window's area (x, y, width, height) that differ from the drawing.
int differingPixels(Display* display, Window window, const std::vector<std::uint32_t>& drawn, int drawnWidth, int width, int height)
{
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return -1;
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            differing += (XGetPixel(image, x, y) & 0xFFFFFF) != (drawn[std::size_t(y) * drawnWidth + x] & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return differing;
}

void typeKey(Display* display, KeySym key)
{
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
}
#endif

// The name row and the value area of the pedal's window showing the text, as the tool windows
// draw them.
std::vector<std::uint32_t> drawnValue(const std::string& text)
{
    constexpr int row = COperatingItemControl::nameHeight;
    host::ThreadMessageQueue queue;
    host::ToolDesktop desktop(queue.id(), 0x8000);
    host::ToolWindow* frame = desktop.createFrame("FootControlSensor", host::ToolRect{0, 0, 150, 65}, true, nullptr);
    desktop.createChild(*frame, host::ToolClass::Static, "FootControlSensor", host::ToolRect{0, 0, 150, row}, true, true);
    desktop.createChild(*frame, host::ToolClass::Static, text, host::ToolRect{0, row, 100, 20}, true, true);
    return desktop.render(*frame);
}

TEST(XvfbOperatingItemsTest, ThePedalsControlSetsTheEmulatedPedal)
{
#if !QEL_HAVE_X11TEST
    GTEST_SKIP() << "built without the X11 client libraries (libx11-dev, libxtst-dev; scripts/setup installs them)";
#else
    const ui_testing::VirtualDisplay server;
    if (!server.x()) GTEST_SKIP() << server.unavailable();
    Display* x = server.x();

    testing_support::TemporaryFolder home("qel-items");
    testing_support::TemporaryFolder data("qel-items");
    std::filesystem::copy(QEL_SHIPPED_DATA_DIR, data.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path registryFile = home.path() / "registry";
    {
        host::Registry registry(registryFile);
        const std::string pedal = std::string(COperatingItemControl::keyPrefix) + "FootControlSensor";
        ASSERT_TRUE(registry.writeValue32(PFGWin32::CPlatformEmulatorStandardGuiMGR::registryKey, "DisplayItems", 1));
        ASSERT_TRUE(registry.writeValue32(pedal, "Visible", 1));
        ASSERT_TRUE(registry.writeValue32(pedal, "xPosition", 300));
        ASSERT_TRUE(registry.writeValue32(pedal, "yPosition", 200));
    }
    testing_support::QelProcess qel({"--data", data.path().string(), "--trace", "PFE=4"},
                                    {{"HOME", home.path().string()},
                                     {"QEL_REGISTRY", registryFile.string()},
                                     {"DISPLAY", server.name()},
                                     {"SDL_VIDEODRIVER", "x11"}});
    Window list = 0;
    Window pedal = 0;
    // The windows come once the emulator has described its items.
    const auto deadline = std::chrono::steady_clock::now() + 40s;
    while (std::chrono::steady_clock::now() < deadline &&
           ((list = windowNamed(x, qel.pid(), "List of Controls")) == 0 || (pedal = windowNamed(x, qel.pid(), "FootControlSensor")) == 0)) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(list != 0 && pedal != 0) << qel.output() << qel.errors();
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, list, &attributes));
    EXPECT_EQ(attributes.width, 280);
    EXPECT_EQ(attributes.height, 768);
    int left = 0;
    int top = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(x, pedal, DefaultRootWindow(x), 0, 0, &left, &top, &child));
    EXPECT_EQ(left, 300);
    EXPECT_EQ(top, 200);
    // The pedal stands still: its window names it and shows 0, and its input part once the
    // input side is described.
    EXPECT_TRUE(testing_support::eventually([&] { return differingPixels(x, pedal, drawnValue("   0.000"), 150, 100, 40) == 0; }));
    EXPECT_TRUE(testing_support::eventually([&] { return XGetWindowAttributes(x, pedal, &attributes) && attributes.height == 65; }));

    // Half way down, raw 128 of 255: typed into the edit box, Enter. SDL takes the keyboard focus a moment
    // after the window got it, at a later pass of its pump (a pointer move makes one); keys
    // typed before that are typed again, after Backspaces that empty the edit box.
    XTestFakeMotionEvent(x, -1, left + 10, top + 50, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    bool set = false;
    for (int attempt = 0; attempt < 8 && !set; ++attempt) {
        XSetInputFocus(x, pedal, RevertToParent, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(300ms);
        XTestFakeMotionEvent(x, -1, left + 11 + attempt % 2, top + 50, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(200ms);
        for (KeySym key : {XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_1, XK_2, XK_8, XK_Return}) typeKey(x, key);
        XSync(x, False);
        set = qel.waitForOutput("item 'FootControlSensor' set to 128", 3s);
    }
    ASSERT_TRUE(set) << qel.output() << qel.errors();
    EXPECT_TRUE(testing_support::eventually([&] { return differingPixels(x, pedal, drawnValue(" 128.000"), 150, 100, 40) == 0; }))
        << "the window shows what the emulator reports";
    // The window's and the emulator's own lines (the TCP port may be taken on a shared host).
    EXPECT_EQ(qel.output().find("PFGWin32/Error/"), std::string::npos) << qel.output();
    EXPECT_EQ(qel.output().find("PFE/Error/"), std::string::npos) << qel.output();

    qel.signal(SIGTERM);
    const std::optional<int> code = qel.waitForExit(20s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << qel.errors();
#endif
}

}  // namespace
