// The running program: qel --headless on the shipped data; a PC tool asks for the service mode,
// touches "4" and "i" on the display to reach the speaker test (sub-mode 32), touches "Start
// Speaker Test" and finds the test sound's play requests in the trace (the null sound output,
// headless), which end when it touches "Stop Speaker Test".
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/SensorFootTesting.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kSpeakerSound = "CAudioOutputDriver: sound 1 x1";

class QelServiceSpeakerTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    bool reported(int runMode, int subMode, std::chrono::seconds limit)
    {
        return qel_display::reported(client, runMode, subMode, limit);
    }
    // Whether the display keeps the same picture for half a second within ten seconds.
    bool settles()
    {
        std::optional<std::string> last;
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && last && *pixels == *last) return true;
            last = std::move(pixels);
            std::this_thread::sleep_for(500ms);
        }
        return false;
    }
    std::size_t soundsHeard() const
    {
        const std::string out = qel->output();
        std::size_t count = 0;
        for (std::size_t at = out.find(kSpeakerSound); at != std::string::npos; at = out.find(kSpeakerSound, at + 1)) ++count;
        return count;
    }
    // Whether the count of play requests grows within the time.
    bool soundsGrow(std::size_t from, std::chrono::seconds limit) const
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (soundsHeard() > from + 1) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Asks for the service mode until the machine reports it (a request that comes while the
    // machine still changes its mode is refused), then touches "4" and "i" on the display.
    bool showSpeakerPage()
    {
        const bool inService = qel_display::askForModeUntil(client, 2, 0, [&] { return reported(2, 1, 5s); });
        if (!inService || !settles()) return false;
        if (!display_snapshot::touch(client, 90, 129) || !settles()) return false;
        return display_snapshot::touch(client, 330, 129) && reported(2, 32, 10s) && settles();
    }
};

}  // namespace

TEST_F(QelServiceSpeakerTest, StartOnTheSpeakerPageSoundsTheTestSoundUntilStop)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UUIWin32=4,MAC=4"}));
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgMACSystemModeChanged"));
    ASSERT_TRUE(showSpeakerPage()) << qel->output();
    const std::size_t before = soundsHeard();
    ASSERT_TRUE(display_snapshot::touch(client, 236, 151));
    EXPECT_TRUE(soundsGrow(before, 5s)) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 236, 151));
    // The stop has been taken once the page shows its start key again and keeps still.
    ASSERT_TRUE(settles()) << qel->output();
    std::this_thread::sleep_for(1s);
    const std::size_t stopped = soundsHeard();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(soundsHeard(), stopped) << qel->output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}
