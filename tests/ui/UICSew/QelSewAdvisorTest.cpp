// The running program with the sewing UI's test screen and the pattern-control stand-in: a PC
// tool opens the advisor's page, taps a fabric, a technique and apply; the stand-in loads the
// stitch and the technique's settings come back changed over the message gateway. A
// CMsgASLFabricMovedTooFast from the tool shows the warning for 1.5 s.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/SensorFootTesting.h"
#include "ui/UICSew/QelSewTestScreen.h"

namespace {

using namespace std::chrono_literals;

// Where the page's keys and entries lie.
constexpr int kAdvisorKey[] = {250, 247};
constexpr int kFirstEntry[] = {160, 50};
constexpr int kApplyKey[] = {230, 206};
const PegRect kAdvisorArea(10, 10, 309, 229);
// The warning's fill, and a point of it beside its text.
constexpr std::uint32_t kWarningColour = 0xFFC800;
constexpr int kWarningPoint[] = {96, 29};

class QelSewAdvisorTest : public sew_testing::QelSewTestScreen {
protected:
    static std::size_t count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }
    // The first snapshot whose advisor area matches the golden, within 10 s.
    ::testing::AssertionResult showsAdvisorPage(const std::string& golden)
    {
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "no snapshot";
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::optional<std::string> pixels = top();
            if (pixels) {
                last = matchesArea(*pixels, kAdvisorArea, golden);
                if (last) return last;
            }
            std::this_thread::sleep_for(200ms);
        }
        return last;
    }
    bool warningShown()
    {
        const std::optional<std::string> pixels = top();
        return pixels && display_snapshot::pixel(*pixels, kWarningPoint[0], kWarningPoint[1]) == kWarningColour;
    }
    // The gateway's messages on id 3 until one holds all the parts, within the limit.
    bool gatewaySent(const std::vector<std::string>& parts, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::optional<std::string> message = client.readMessageOf(3, 1s);
            if (!message) continue;
            seen += *message + "\n";
            bool all = true;
            for (const std::string& part : parts) all = all && message->find(part) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string seen;
};

}  // namespace

TEST_F(QelSewAdvisorTest, APcToolAppliesATechniqueAndTheStitchLoadsWithTheTechniquesSettings)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(true));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("CSewPatternControlStandIn: load", 60s)) << program.output();
    ASSERT_TRUE(firstPage()) << program.output();

    ASSERT_TRUE(display_snapshot::touch(client, kAdvisorKey[0], kAdvisorKey[1]));
    EXPECT_TRUE(showsAdvisorPage("sew-advisor-fabrics")) << program.output();
    ASSERT_TRUE(display_snapshot::touch(client, kFirstEntry[0], kFirstEntry[1]));
    EXPECT_TRUE(showsAdvisorPage("sew-advisor-techniques")) << program.output();
    ASSERT_TRUE(display_snapshot::touch(client, kFirstEntry[0], kFirstEntry[1]));
    EXPECT_TRUE(showsAdvisorPage("sew-advisor-values")) << program.output();

    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgPARChangeParameter"));
    ASSERT_TRUE(client.readMessageOf(3) == std::optional<std::string>("OK")) << program.output();
    const std::string loadTrace = "CSewPatternControlStandIn: load (CMsgSWCLoadNewCombination)";
    const std::size_t loadsBefore = count(program.output(), loadTrace);
    ASSERT_TRUE(display_snapshot::touch(client, kApplyKey[0], kApplyKey[1]));
    // The speed limit and the thread tension of the cotton seam, as their change requests.
    EXPECT_TRUE(gatewaySent({"<PARAM_ID>307 </PARAM_ID>", "<VARIANT_VALUE>1000 </VARIANT_VALUE>"}, 20s)) << seen << program.output();
    EXPECT_TRUE(program.waitForOutput("CUICSewOrvissa: Seam applied, 3 settings", 10s)) << program.output();
    EXPECT_GT(count(program.output(), loadTrace), loadsBefore) << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}

TEST_F(QelSewAdvisorTest, AFabricTooFastMessageFromAPcToolShowsTheWarningFor1500ms)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(false));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(firstPage()) << program.output();
    EXPECT_FALSE(warningShown());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.sendMessage(3, "<CMsgASLFabricMovedTooFast ID=\"0 \" VERSION=\"0 \"></CMsgASLFabricMovedTooFast>"));
    ASSERT_TRUE(client.readMessageOf(3).value_or("").rfind("OK", 0) == 0) << program.output();
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - sent < 1200ms) shown = warningShown();
    EXPECT_TRUE(shown) << program.output();
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() - sent < 10s) {
        gone = !warningShown();
        if (!gone) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(gone);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 1400ms) << "shown for 1.5 s";

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}
