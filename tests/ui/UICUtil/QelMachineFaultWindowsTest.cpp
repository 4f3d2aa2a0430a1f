// The running program: faults reach the person on the display. A blocked shaft during a run
// shows the blocked drive in the condition window; Cancel there takes it away and the next
// start runs again. An exception that the display lists (a hardware error raised through the
// gateway) opens the exception window; OK closes it. The tool sees both in snapshots and
// touches the buttons through the touch injection.
#include <gtest/gtest.h>

#include <fstream>

#include "DisplaySnapshot.h"
#include "machine/USC/SewingRoad.h"
#include "support/DrawnPicture.h"

namespace {

using namespace sewing_road;
using display_snapshot::pixel;
// The exception window's page is yellow beside its list. Cancel and OK where the windows have them.
constexpr std::uint32_t kExceptionsPage = 0xFFFF00;
constexpr int kCancelX = 438, kCancelY = 25, kOkX = 446, kOkY = 239;

class QelMachineFaultWindowsTest : public SewingRoad {
protected:
    // The colour of a point the windows paint (0xFFFFFFFF without a snapshot).
    std::uint32_t titleColour()
    {
        const std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (!pixels) return 0xFFFFFFFF;
        if (const char* dump = std::getenv("QEL_DUMP_SNAPSHOT")) std::ofstream(dump, std::ios::binary) << *pixels;
        return pixel(*pixels, 2, 150);
    }
    bool titleBecomes(std::uint32_t colour, std::chrono::seconds limit = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (titleColour() == colour) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Whether within the time the display shows the blocked drive's card: the whole-screen
    // picture "ANIMATION_54", drawn with its white, everywhere below the window's Cancel.
    bool showsTheBlockedDrive(std::chrono::seconds limit = 20s)
    {
        const testing_support::DrawnPicture card = testing_support::drawnPicture("ui_graphics.zip", "ANIMATION_54");
        if (card.width != 480 || card.height != 272) return false;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            bool same = bool(pixels);
            for (int y = 60; same && y < 272; ++y) {
                for (int x = 0; same && x < 480; ++x) same = pixel(*pixels, x, y) == card.at(x, y);
            }
            if (same) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    bool press(int x, int y) { return display_snapshot::touch(client, x, y); }
    void pedal(bool down)
    {
        ASSERT_TRUE(setItem("FootControlSensor", down ? 140 : 0));
        if (down) {
            EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();
        }
    }
};

}  // namespace

TEST_F(QelMachineFaultWindowsTest, ABlockedShaftShowsTheBlockedDriveAndAHardwareErrorTheExceptionList)
{
    ASSERT_NO_FATAL_FAILURE(startSewing());
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
    const std::uint32_t plain = titleColour();
    ASSERT_FALSE(showsTheBlockedDrive(0s));
    drop();
    ASSERT_NO_FATAL_FAILURE(pedal(true));
    ASSERT_TRUE(setItem("ShaftBlocked", 1));
    EXPECT_TRUE(qel->waitForOutput("Main Motor Blocked: No Position Change", 10s)) << qel->output();
    EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0", 10s), "") << qel->output();
    EXPECT_TRUE(showsTheBlockedDrive()) << qel->output();

    // Cancel there: the drive counts as unblocked again, the window goes and the pedal starts.
    ASSERT_NO_FATAL_FAILURE(pedal(false));
    ASSERT_TRUE(setItem("ShaftBlocked", 0));
    EXPECT_TRUE(press(kCancelX, kCancelY));
    EXPECT_TRUE(titleBecomes(plain)) << std::hex << titleColour();
    // The pedal rests longer than the sensor wants before it counts again.
    std::this_thread::sleep_for(1000ms);
    drop();
    ASSERT_NO_FATAL_FAILURE(pedal(true));
    ASSERT_NO_FATAL_FAILURE(pedal(false));

    // A hardware error is listed in the exception window; OK closes it.
    const std::string reply = request("<CMsgEXMThrowException ID=\"0 \" VERSION=\"0 \"><ID>2</ID><Severity>1</Severity>"
                                      "<Info>\"Needle motor: no reply\"</Info></CMsgEXMThrowException>");
    EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
    EXPECT_TRUE(titleBecomes(kExceptionsPage)) << std::hex << titleColour() << qel->output();
    EXPECT_TRUE(press(kOkX, kOkY));
    EXPECT_TRUE(titleBecomes(plain)) << std::hex << titleColour();
    shutDown({"Main Motor Blocked", "Needle motor: no reply"});
}
