// The running program: qel --headless on the shipped data; a PC tool puts the machine into the
// speaker test (Service, sub-mode 32), touches "Start Speaker Test" on the display and finds the
// test sound's play requests in the trace (the null sound output, headless), which end when it
// touches "Stop Speaker Test".
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/SensorFootTesting.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kSpeakerSound = "CAudioOutputDriver: sound 1 x1";

class QelServiceSpeakerTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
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
    // Asks for the speaker test until a touch of "Start Speaker Test" makes the test sound.
    bool startSpeakerTest()
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            EXPECT_TRUE(client.sendMessage(3, "<CMsgMACChangeSystemMode ID=\"0 \" VERSION=\"0 \"><RunMode>2</RunMode>"
                                              "<SubMode>32</SubMode></CMsgMACChangeSystemMode>"));
            std::this_thread::sleep_for(1s);
            const std::size_t before = soundsHeard();
            if (!display_snapshot::touch(client, 236, 151)) continue;
            if (soundsGrow(before, 3s)) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(QelServiceSpeakerTest, StartOnTheSpeakerPageSoundsTheTestSoundUntilStop)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UUIWin32=4"}));
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(startSpeakerTest()) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 236, 151));
    std::this_thread::sleep_for(1s);
    const std::size_t stopped = soundsHeard();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(soundsHeard(), stopped) << qel->output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}
