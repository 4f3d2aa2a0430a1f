// The running program with the sewing UI's test screen switched on in the registry: the
// display shows the built-in pattern through the stitch view "EditorView", and a sewing
// position announced by a PC tool over the message gateway moves the pattern on the display.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/GoldenImage.h"
#include "support/ScopedOSService.h"
#include "support/SensorFootTesting.h"
#include "ui/UICSew/CUIWinSewTest.h"
#include "ui/UICSew/QelSewTestScreen.h"

namespace {

using namespace std::chrono_literals;


class QelSewTestScreenTest : public sew_testing::QelSewTestScreen {
protected:
    // A snapshot that the next one, 300 ms later, equals (the parameters of the start have
    // arrived), within the limit.
    std::optional<std::string> settled()
    {
        std::optional<std::string> last = top();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::this_thread::sleep_for(300ms);
            std::optional<std::string> next = top();
            if (next && last && *next == *last) return next;
            last = next;
        }
        return std::nullopt;
    }
    // The next snapshot that differs from the one before, within the limit.
    std::optional<std::string> changedFrom(const std::string& before)
    {
        std::optional<std::string> after;
        for (int attempt = 0; attempt < 200; ++attempt) {
            after = top();
            if (after && *after != before) return after;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    ::testing::AssertionResult matches(const std::string& pixels, const std::string& golden)
    {
        std::vector<COLORVAL> image(480 * 272);
        std::memcpy(image.data(), pixels.data(), image.size() * 4);
        return testing_support::matchesGolden(image.data(), 480, 272, 480, testing_support::goldenFile("ui/UICSew", golden));
    }
    // The announcement of parameter 575 as a PC tool writes it to the gateway.
    static std::string pointerAnnouncement(std::vector<std::int32_t> values)
    {
        return announcement(575, [&] { return new PARI::CVariant(std::move(values)); });
    }
    // The value is made once the parameter pools of the test program are there.
    template <class MakeValue>
    static std::string announcement(std::int32_t id, MakeValue makeValue)
    {
        ScopedOSService os;
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, makeValue()));
        PARI::CMsgPARParameterChanged message(parameter.get());
        std::string xml;
        SERI::CStringBufferWriter writer(xml);
        SERI::CObj2XMLStreamer streamer(&writer);
        streamer.streamComplexType(message);
        writer.flush();
        return xml;
    }
};

}  // namespace

TEST_F(QelSewTestScreenTest, TheTestScreenShowsThePatternAndFollowsTheSewingPositionFromAPcTool)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(false));
    testing_support::QelProcess& program = *qel;
    std::optional<std::string> before = firstPage();
    ASSERT_TRUE(before) << program.output();
    before = settled();
    ASSERT_TRUE(before) << program.output();
    EXPECT_TRUE(matches(*before, "sew-test-screen"));

    // The second stitch of element 1 of pattern 0: the view moves there.
    ASSERT_TRUE(client.sendMessage(3, pointerAnnouncement({0, 1, 2})));
    const auto sent = std::chrono::steady_clock::now();
    std::optional<std::string> after;
    for (int attempt = 0; attempt < 200; ++attempt) {
        after = top();
        if (after && *after != *before) break;
        std::this_thread::sleep_for(20ms);
    }
    const auto moved = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    RecordProperty("MoveMs", static_cast<int>(moved));
    ASSERT_TRUE(after && *after != *before) << program.output();
    EXPECT_TRUE(matches(*after, "sew-test-screen-moved"));

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}

TEST_F(QelSewTestScreenTest, TheStandInLoadsACombinationThatATouchSelectsAndTheLengthTextFollows216)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(true));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("CSewPatternControlStandIn: load", 60s)) << program.output();
    std::optional<std::string> before = firstPage();
    ASSERT_TRUE(before) << program.output();
    before = settled();
    ASSERT_TRUE(before) << program.output();
    EXPECT_TRUE(matchesArea(*before, PegRect(320, 10, 469, 189), "sew-test-combination"));

    // The lowest stitch row of the combination's panel lies in its second pattern.
    const std::uint32_t background = display_snapshot::pixel(*before, 400, 100);
    int lowest = -1;
    for (int y = 15; y < 185; ++y) {
        for (int x = 325; x < 465; ++x) {
            if (display_snapshot::pixel(*before, x, y) != background) lowest = y;
        }
    }
    ASSERT_GT(lowest, 0) << program.output();
    int column = -1;
    for (int x = 325; x < 465 && column < 0; ++x) {
        if (display_snapshot::pixel(*before, x, lowest) != background) column = x;
    }
    ASSERT_TRUE(display_snapshot::touch(client, column, lowest - 2));
    std::optional<std::string> selected;
    for (int attempt = 0; attempt < 25; ++attempt) {
        selected = changedFrom(*before);
        if (selected && matchesArea(*selected, PegRect(320, 196, 389, 225), "sew-test-counter-2-2")) break;
    }
    ASSERT_TRUE(selected) << program.output();
    EXPECT_TRUE(matchesArea(*selected, PegRect(320, 196, 389, 225), "sew-test-counter-2-2"));

    ASSERT_TRUE(client.sendMessage(3, announcement(216, [] { return new PARI::CVariant(0.3f); })));
    std::optional<std::string> length;
    for (int attempt = 0; attempt < 25; ++attempt) {
        length = changedFrom(*selected);
        if (length && matchesArea(*length, PegRect(320, 232, 389, 261), "sew-test-length-1-50")) break;
    }
    ASSERT_TRUE(length) << program.output();
    EXPECT_TRUE(matchesArea(*length, PegRect(320, 232, 389, 261), "sew-test-length-1-50"));

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}
