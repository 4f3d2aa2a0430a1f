// qel in its real window under a virtual X server, with a PC tool connected: a flood of
// Control+C typed into the window keeps the window thread answering the tool's snapshots and
// makes a bounded number of screen copies; the tool's touch of the window's close mark ends
// nothing, as headless, while the person's mouse there ends qel in order.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/QelProcess.h"
#include "support/ThreadTesting.h"
#include "ui/UUIWin32/CScreenCopyWriter.h"
#include "ui/VirtualXServer.h"

#if QEL_HAVE_X11TEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string le32(std::int32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

#if QEL_HAVE_X11TEST
class XvfbToolAndKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!server.x()) GTEST_SKIP() << server.unavailable();
        shipped.display = server.name();
        ASSERT_NO_FATAL_FAILURE(shipped.start({"--trace", "UUIWin32=4"}));
        ASSERT_TRUE(shipped.client.awaitAnnounced({85}, true)) << shipped.qel->output();
        ASSERT_TRUE(shipped.qel->waitForOutput("MAIN/Info/Default> mode ", 60s)) << shipped.qel->output();
        ASSERT_TRUE(testing_support::eventually([&] {
            return (window = ui_testing::shownWindowOf(server.x(), shipped.qel->pid(), [](Window, const XWindowAttributes& a) {
                        return a.width == 978 && a.height == 900;
                    })) != 0;
        }));
    }
    // The snapshot's header within the limit, or nothing.
    std::optional<std::string> snapshotWithin(std::chrono::milliseconds limit)
    {
        if (!shipped.client.sendMonitorMessage(85, le32(0))) return std::nullopt;
        const std::optional<std::string> reply = shipped.client.readMonitorMessageOf(85, limit);
        if (!reply || reply->size() < 6) return std::nullopt;
        return reply->substr(0, 6);
    }
    std::size_t copiesWritten() const
    {
        std::size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(shipped.folder.root / "ScreenCopies", ec), end; !ec && it != end; it.increment(ec)) {
            n += it->path().extension() == ".png";
        }
        return n;
    }

    const ui_testing::VirtualDisplay server;
    spd_testing::ShippedQel shipped;
    Window window = 0;
};

TEST_F(XvfbToolAndKeysTest, FiveHundredControlCKeepTheSnapshotWithinASecondAndTheCopiesBounded)
{
    Display* x = server.x();
    const KeyCode control = XKeysymToKeycode(x, XK_Control_L);
    const KeyCode c = XKeysymToKeycode(x, XK_c);
    XSetInputFocus(x, window, RevertToParent, CurrentTime);
    XSync(x, False);
    std::thread typist([&] {
        XTestFakeKeyEvent(x, control, True, CurrentTime);
        for (int i = 0; i < 500; ++i) {
            XTestFakeKeyEvent(x, c, True, CurrentTime);
            XTestFakeKeyEvent(x, c, False, CurrentTime);
            if (i % 50 == 0) XSync(x, False);
        }
        XTestFakeKeyEvent(x, control, False, CurrentTime);
        XSync(x, False);
    });
    // While the keys come and are handled, every snapshot is answered within a second.
    const auto until = std::chrono::steady_clock::now() + 5s;
    int snapshots = 0;
    while (std::chrono::steady_clock::now() < until) {
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(snapshotWithin(1s).has_value()) << "snapshot " << snapshots << "\n" << shipped.qel->output();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
        ++snapshots;
    }
    typist.join();
    ASSERT_TRUE(shipped.qel->waitForOutput("Screen copied to ScreenCopies", 20s)) << shipped.qel->output();
    // Each written at least a quarter of a second after the one before, and never more than a run makes.
    ASSERT_TRUE(snapshotWithin(5s).has_value());
    EXPECT_GE(copiesWritten(), 1u);
    EXPECT_LE(copiesWritten(), std::min<std::size_t>(UUIWin32::CScreenCopyWriter::maximumCopies, 60));
    shipped.qel->signal(SIGTERM);
    EXPECT_EQ(shipped.qel->waitForExit(20s), 0) << shipped.qel->errors();
}

TEST_F(XvfbToolAndKeysTest, AToolsClickAtTheCloseMarkEndsNothingAndThePersonsClickEndsQelInOrder)
{
    ASSERT_TRUE(shipped.client.sendMonitorMessage(85, le32(1) + le32(1) + le32(714) + le32(-75)));
    EXPECT_EQ(shipped.client.readMonitorMessageOf(85, 10s), le32(0));
    EXPECT_TRUE(shipped.qel->waitForOutput("UICSim/Warning/Default> A tool touched the simulator's close mark: qel goes on", 20s))
        << shipped.qel->output();
    EXPECT_FALSE(shipped.qel->waitForExit(2s).has_value()) << shipped.qel->output();
    ASSERT_TRUE(snapshotWithin(5s).has_value()) << shipped.qel->output();

    // The person's mouse on the same mark, window (961, 16), ends qel in order.
    Display* x = server.x();
    int left = 0;
    int top = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child));
    XTestFakeMotionEvent(x, -1, left + 714 + 247, top - 75 + 91, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    std::this_thread::sleep_for(50ms);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    EXPECT_EQ(shipped.qel->waitForExit(60s), 0) << shipped.qel->output() << shipped.qel->errors();
    EXPECT_NE(shipped.qel->output().find("MAIN/Info/Default> qel ends with exit code 0: the simulator's close mark was touched\n"),
              std::string::npos)
        << shipped.qel->output();
}
#endif

}  // namespace
