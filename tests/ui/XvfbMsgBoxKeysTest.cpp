// The PC's keys in the running program's real window under a virtual X server: with the
// machine picture around the display, a tool's box takes Escape typed into the window as its
// cancel button and answers the tool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/BuildPaths.h"
#include "support/FreePorts.h"
#include "support/QelProcess.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadTesting.h"
#include "ui/VirtualXServer.h"

#if QEL_HAVE_X11TEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

using namespace std::chrono_literals;

}  // namespace

TEST(XvfbMsgBoxKeysTest, EscapeTypedIntoTheWindowCancelsABoxShownInTheDisplayInset)
{
#if !QEL_HAVE_X11TEST
    GTEST_SKIP() << "built without the X11 client libraries (libx11-dev, libxtst-dev; scripts/setup installs them)";
#else
    // Declared before the folders, the tool's connection and qel, so it is destroyed after them,
    // also when an ASSERT leaves the test early.
    const ui_testing::VirtualDisplay server;
    if (!server.x()) GTEST_SKIP() << server.unavailable();
    Display* x = server.x();

    testing_support::TemporaryFolder home("qel-xvfb-keys");
    testing_support::TemporaryFolder data("qel-xvfb-keys");
    // qel is given a copy, so what it writes below its data folder leaves the shipped data alone.
    std::filesystem::copy(QEL_SHIPPED_DATA_DIR, data.path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path registryFile = home.path() / "registry";
    const std::uint16_t port = testing_support::freePort();
    ASSERT_NE(port, 0);
    // Written before the process starts on the same registry file; the tool below connects to this
    // very port.
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--data", data.path().string(), "--registry", registryFile.string()},
                                    {{"HOME", home.path().string()},
                                     {"DISPLAY", server.name()},
                                     {"SDL_VIDEODRIVER", "x11"}});
    spd_testing::SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, 60s)) << qel.output() << qel.errors();
    ASSERT_TRUE(qel.waitForOutput("MAIN/Info/Default> mode ", 60s)) << qel.output();
    Window window = 0;
    // Polls until a viewable window of the process measures exactly 978 by 900. The assignment
    // inside the condition keeps the window for the focus calls; 0 means not yet.
    ASSERT_TRUE(testing_support::eventually([&] {
        return (window = ui_testing::shownWindowOf(x, qel.pid(), [](Window, const XWindowAttributes& a) {
                    return a.width == 978 && a.height == 900;
                })) != 0;
    })) << "a shown window of qel";

    // Subscribed, and the OK read, before the box is asked for, so its answer cannot come ahead of
    // the subscription.
    ASSERT_TRUE(tool.sendMessage(3, "SUBSCRIBE CMsgUICMessageBoxResult"));
    ASSERT_EQ(tool.readMessageOf(3, 20s), std::optional<std::string>("OK"));
    // Bus type 3: the question, with its cancel button.
    ASSERT_TRUE(tool.sendMessage(3, "<CMsgUICMessageBoxShow ID=\"0 \" VERSION=\"0 \"><BoxType>3 </BoxType>"
                                    "<Text>\"Go on?\"</Text></CMsgUICMessageBoxShow>"));
    // No message read here says that the box is up; the fixed second gives it time before the
    // first Escape.
    std::this_thread::sleep_for(1s);

    // The window takes the keyboard once it has the focus; keys sent before that are lost, so
    // Escape is typed until the box answers.
    const KeyCode escape = XKeysymToKeycode(x, XK_Escape);
    std::optional<std::string> result;
    for (int attempt = 0; attempt < 10 && !result; ++attempt) {
        // The fake key events name no window: the server hands them to the one with the focus, so
        // the focus is set anew in each attempt.
        XSetInputFocus(x, window, RevertToParent, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(100ms);
        XTestFakeKeyEvent(x, escape, True, CurrentTime);
        XTestFakeKeyEvent(x, escape, False, CurrentTime);
        // Xlib buffers requests, and the loop below reads only the tool's connection; without this
        // the keys could stay unsent while it waits.
        XSync(x, False);
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (!result && std::chrono::steady_clock::now() < until) {
            std::optional<std::string> text = tool.readMessageOf(3, 200ms);
            // A prefix test: other messages on bus type 3 are read and dropped. A result ends both
            // loops, so no further Escape is typed.
            if (text && text->rfind("<CMsgUICMessageBoxResult ", 0) == 0) result = text;
        }
    }
    ASSERT_TRUE(result.has_value()) << "no answer to Escape\n" << qel.output();
    EXPECT_NE(result->find("<Result>0"), std::string::npos) << "as its cancel button answers: " << *result;

    qel.signal(SIGTERM);
    // An empty optional never equals 0, so a qel still running after 20 seconds fails here too.
    EXPECT_EQ(qel.waitForExit(20s), 0) << qel.output() << qel.errors();
#endif
}
