// The running program with the embroidery view's test screen switched on in the registry: the
// display shows the hoop in three views without a grid, as the display's settings ship the grid
// parameter, and a change request of it draws the grid and the cross-hair; the next one takes
// them away again. Without the setting the program
// starts as ever, with the channel "UICEby" in the trace monitor's list.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "messaging/ShippedQel.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "support/GoldenImage.h"
#include "support/ScopedOSService.h"
#include "support/SensorFootTesting.h"
#include "system/TCS/MonitorProtocol.h"
#include "system/TraceTesting.h"
#include "ui/UICEby/CUIWinEbyTest.h"
#include "ui/UICUtil/DisplaySnapshot.h"

namespace {

using namespace std::chrono_literals;

// Runs the program as a process of its own and judges it from outside, by display snapshots, trace
// output and exit code. With the registry value set, one test takes a settled page as its
// reference, posts change requests built as XML, and compares the pages that follow with it. The
// other starts without the value and asks the trace monitor for its channel levels. Starting comes
// first in both, since the remaining steps talk to the running process through the client.
constexpr std::uint32_t kPageColour = 0x28143C;

class QelEbyTestScreenTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    void startTestScreen()
    {
        // The registry value is written in the preparation callback, so it is there when the
        // program looks for it. The ASSERTs here and below leave only the function they stand in,
        // so callers wrap this one in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICEby=4"}, [this](const std::filesystem::path&) {
            host::Registry registry(registryFile);
            ASSERT_TRUE(registry.writeValue32(UICEby::CUIWinEbyTest::kRegistryKey, UICEby::CUIWinEbyTest::kRegistryValue, 1));
        }));
        ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("CUIWinEbyTest: screen built", 60s)) << qel->output();
    }
    std::optional<std::string> top()
    {
        std::optional<std::string> pixels = display_snapshot::snapshot(client);
        // A full picture takes 480 * 272 * 4 = 522240 bytes. A shorter snapshot counts as none,
        // and a longer one is cut, so that bytes past the picture never decide a comparison.
        if (!pixels || pixels->size() < 480 * 272 * 4) return std::nullopt;
        pixels->resize(480 * 272 * 4);
        return pixels;
    }
    // The page, once two snapshots 300 ms apart agree.
    std::optional<std::string> settledPage()
    {
        std::optional<std::string> last;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::optional<std::string> next = top();
            // The first attempt can't succeed, as there is no earlier snapshot yet. The corner
            // pixel rules out another screen that happens to stand still.
            if (next && display_snapshot::pixel(*next, 3, 3) == kPageColour && last && *next == *last) return next;
            // A failed snapshot is kept too and empties the reference, so the two equal pages are
            // always from consecutive attempts.
            last = next;
            std::this_thread::sleep_for(300ms);
        }
        return std::nullopt;
    }
    ::testing::AssertionResult matches(const std::string& pixels, const std::string& golden)
    {
        std::vector<COLORVAL> image(480 * 272);
        // Reads 522240 bytes whatever the string's length, so pass only pages that came through
        // top().
        std::memcpy(image.data(), pixels.data(), image.size() * 4);
        return testing_support::matchesGolden(image.data(), 480, 272, 480, testing_support::goldenFile("ui/UICEby", golden));
    }
    static std::string gridChangeRequest(std::int32_t value)
    {
        // Declared first and therefore destroyed last, after the parameter and the message.
        ScopedOSService os;
        MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(591, new PARI::CVariant(value)));
        // The message gets a plain pointer; the counted pointer above keeps the parameter alive
        // until streaming is over.
        PARI::CMsgPARChangeParameter message(parameter.get());
        std::string xml;
        SERI::CStringBufferWriter writer(xml);
        SERI::CObj2XMLStreamer streamer(&writer);
        streamer.streamComplexType(message);
        writer.flush();
        return xml;
    }
};

}  // namespace

TEST_F(QelEbyTestScreenTest, TheTestScreenShowsTheHoopAndTheGridAskedFor)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen());
    testing_support::QelProcess& program = *qel;
    std::optional<std::string> before = settledPage();
    ASSERT_TRUE(before) << program.output();
    EXPECT_TRUE(matches(*before, "eby-test-screen"));

    ASSERT_TRUE(client.sendMessage(3, gridChangeRequest(2)));
    // Without this pause settledPage() could find the old page standing still before the request
    // takes effect.
    std::this_thread::sleep_for(1s);
    std::optional<std::string> grid = settledPage();
    ASSERT_TRUE(grid) << program.output();
    // Compared inside EXPECT_TRUE, so a failure doesn't print two strings of half a megabyte.
    EXPECT_TRUE(*grid != *before);
    ASSERT_TRUE(client.sendMessage(3, gridChangeRequest(0)));
    std::this_thread::sleep_for(1s);
    std::optional<std::string> after = settledPage();
    ASSERT_TRUE(after) << program.output();
    // Equality with the first page shows that the request for 0 removes everything the request for
    // 2 drew.
    EXPECT_TRUE(*after == *before);

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    // Running out of time yields no exit code, which also differs from 0 and fails here.
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

TEST_F(QelEbyTestScreenTest, WithoutTheSettingTheProgramStartsWithTheEmbroideryChannelAtWarning)
{
    namespace monitor = TCS::MonitorProtocol;
    ASSERT_NO_FATAL_FAILURE(start());
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({monitor::monitorPortId}, true, 60s)) << program.output();
    ASSERT_TRUE(client.sendMonitorMessage(monitor::monitorPortId, trace_testing::command(monitor::cmdConnect)));
    const std::optional<std::string> channels = client.readMonitorMessageOf(monitor::monitorPortId, 10s);
    ASSERT_TRUE(channels.has_value()) << program.output();
    const std::map<std::string, std::uint32_t> levels = trace_testing::channelLevels(*channels);
    // Asserted before the lookup below, because at() throws when the key is absent.
    ASSERT_EQ(levels.count("UICEby"), 1u);
    EXPECT_EQ(levels.at("UICEby"), 3u);
    EXPECT_EQ(program.output().find("CUIWinEbyTest"), std::string::npos);
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}
