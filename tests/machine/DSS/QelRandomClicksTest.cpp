// The running program under a tool that touches the display at random: clicks at random points
// inside the display, 32 of them outstanding all the time, walk through whatever pages and boxes
// they open (the number boxes of the stitch regulator's pages among them), and qel neither ends
// nor keeps memory per click.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "messaging/HeapAccountTesting.h"
#include "messaging/ShippedQel.h"
#include "messaging/SpdTesting.h"
#include "support/QelProcess.h"

namespace {

using namespace spd_testing;

std::string le32(std::int32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

std::string clickAt(std::int32_t x, std::int32_t y)
{
    return le32(1) + le32(1) + le32(x) + le32(y);
}

TEST(QelRandomClicksTest, TwoHundredThousandRandomClicksInsideTheDisplayLeaveQelAnsweringWithinFiveMegabytes)
{
#if defined(QEL_TSAN)
    constexpr int kClicksPerSeed = 1000;
#elif defined(QEL_SANITIZED)
    constexpr int kClicksPerSeed = 5000;
#else
    constexpr int kClicksPerSeed = 50000;
#endif
    constexpr int kOutstanding = 32;
    constexpr int kSettled = 20000;
    ShippedQel shipped;
    ASSERT_NO_FATAL_FAILURE(shipped.start());
    testing_support::QelProcess& qel = *shipped.qel;
    SpdClient& tool = shipped.client;
    ASSERT_TRUE(tool.awaitAnnounced({85}, true)) << qel.output();

    std::uint64_t residentSettled = 0;
    int answered = 0;
    int sent = 0;
    for (const std::uint32_t seed : {1u, 7u, 40123u, 2718281u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> x(0, 479);
        std::uniform_int_distribution<int> y(0, 271);
        const int end = sent + kClicksPerSeed;
        while (sent < end && sent - answered < kOutstanding) {
            ASSERT_TRUE(tool.sendMonitorMessage(85, clickAt(x(random), y(random))));
            ++sent;
        }
        while (answered < end) {
            const std::optional<std::string> reply = tool.readMonitorMessageOf(85, 30s);
            ASSERT_TRUE(reply.has_value()) << "after " << answered << " clicks\n"
                                           << qel.output().substr(qel.output().size() > 4000 ? qel.output().size() - 4000 : 0)
                                           << qel.errors();
            ++answered;
            if (answered == kSettled) residentSettled = residentKB(qel.pid());
            if (sent < end) {
                ASSERT_TRUE(tool.sendMonitorMessage(85, clickAt(x(random), y(random))));
                ++sent;
            }
        }
    }

    ASSERT_TRUE(tool.sendMonitorMessage(85, le32(2)));
    EXPECT_EQ(tool.readMonitorMessageOf(85), le32(256)) << qel.output();
    ASSERT_TRUE(tool.sendMonitorMessage(85, le32(0)));
    const std::optional<std::string> snapshot = tool.readMonitorMessageOf(85);
    ASSERT_TRUE(snapshot.has_value()) << qel.output();
    EXPECT_EQ(snapshot->substr(0, 2), std::string("\x02\x20", 2));
#if !defined(QEL_SANITIZED)
    // Beyond 5 MB, only what the emulator's item message pool takes the first time each of its
    // blocks is used: its ring hands every block out once before it hands one out again, so its
    // whole storage becomes resident over the walk, and then stays as it is.
    const std::uint64_t itemPoolKB = PFEI::CMsgPFEItemValueChanged::getPool().getStatistics().count *
                                     sizeof(PFEI::CMsgPFEItemValueChanged) / 1024;
    EXPECT_LT(residentKB(qel.pid()), residentSettled + 5 * 1024 + itemPoolKB) << residentSettled << " kB after " << kSettled << " clicks";
    // The whole walk reaches the stitch regulator's number box (a sanitized build's shorter walk
    // need not).
    EXPECT_NE(qel.output().find("CUIWinMsgBox: the entry for parameter"), std::string::npos);
#else
    (void)residentSettled;
#endif
    EXPECT_EQ(qel.waitForExit(std::chrono::milliseconds(1)), std::nullopt) << qel.output() << qel.errors();
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
}

}  // namespace
