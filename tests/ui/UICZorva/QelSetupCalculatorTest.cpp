// The running program: a PC tool asks for setup's home over the message gateway, touches the
// calculator tile and the keys 1 2 + 3 =, and the entry field in the next snapshots shows 15.
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

// The entry field of the calculator on the display.
constexpr int kCalcEntryX = 142, kCalcEntryY = 10, kCalcEntryW = 148, kCalcEntryH = 39;

class QelSetupCalculatorTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether within ten seconds a snapshot shows the golden picture in the area.
    bool shows(const std::string& golden, int x, int y, int w, int h) { return qel_display::shows(client, golden, x, y, w, h); }
    bool askForHome() { return qel_display::askForSetupHome(client, *qel); }
};

}  // namespace

TEST_F(QelSetupCalculatorTest, ThePcToolTypesASumAndTheEntryFieldShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4"}));
    ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(askForHome()) << qel->output();
    EXPECT_TRUE(shows("setup-home-running", 0, 0, 480, 272)) << qel->output();
    // The calculator tile w5227, then 1, 2, +, 3, =.
    ASSERT_TRUE(display_snapshot::touch(client, 240, 178));
    EXPECT_TRUE(shows("setup-calculator-entry-0", kCalcEntryX, kCalcEntryY, kCalcEntryW, kCalcEntryH)) << qel->output();
    for (const auto& [x, y] : {std::pair{166, 198}, std::pair{216, 198}, std::pair{316, 156}, std::pair{266, 198}, std::pair{316, 219}}) {
        ASSERT_TRUE(display_snapshot::touch(client, x, y));
    }
    EXPECT_TRUE(shows("setup-calculator-entry-15", kCalcEntryX, kCalcEntryY, kCalcEntryW, kCalcEntryH)) << qel->output();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}
