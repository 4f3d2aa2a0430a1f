// The running program: qel --headless on the shipped data; a PC tool touches its way to the
// service test pages of the foot control ("4d", sub-mode 41) and the handle keys ("4b", 39),
// works the emulated machine's items (the pedal, the handle connection) and a handle key, and
// reads in the display snapshot that each page shows what the machine does: the bar the
// pedal's position, the kick-back lamp its kick, the lamps the handles and the key held.
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../machine/USC/SewingRoad.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace qel_service_live {

using namespace sewing_road;

constexpr std::uint32_t kLampOff = 0xFFFF80;
constexpr std::uint32_t kLampOn = 0x00FF00;
constexpr std::uint32_t kBarFill = 0xFFFF80;

struct Start {
    const char* name;
    const char* readyLine;
    std::vector<std::string> arguments;
};

inline void PrintTo(const Start& start, std::ostream* out)
{
    *out << start.name;
}

class QelServiceLivePagesTest : public SewingRoad {
protected:
    void startAs(const Start& how)
    {
        std::vector<std::string> arguments{"--trace", "UICSrc=4"};
        arguments.insert(arguments.end(), how.arguments.begin(), how.arguments.end());
        ASSERT_NO_FATAL_FAILURE(start(arguments));
        ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({kScripts, kGateway}, false, 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput(how.readyLine, 60s)) << qel->output();
    }
    // Goes to a signal test page as a person does: service, the tile "4", then the page's tile.
    bool showSignalPage(int x, int y, const std::string& subMode)
    {
        const bool inService = qel_display::askForModeUntil(client, 2, 0, [&] { return qel->waitForOutput("mode Service::Idle", 3s); });
        if (!inService || !qel_display::settles(client)) return false;
        const std::optional<std::string> mainMenu = display_snapshot::snapshot(client);
        if (!mainMenu || !display_snapshot::touch(client, 90, 129) || !qel_display::settlesAwayFrom(client, *mainMenu)) return false;
        return display_snapshot::touch(client, x, y) && qel->waitForOutput("mode Service::" + subMode, 10s) &&
               qel_display::settles(client);
    }
    // Whether a snapshot within ten seconds satisfies the check.
    bool shows(const std::function<bool(const std::string&)>& check)
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && check(*pixels)) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    bool keyState(int code, bool pressed)
    {
        return request("<CMsgKICKeyStateChanged ID=\"0 \" VERSION=\"0 \"><KeyCode>" + std::to_string(code) + "</KeyCode><KeyPressed>" +
                       (pressed ? "1" : "0") + "</KeyPressed></CMsgKICKeyStateChanged>")
                   .rfind("OK", 0) == 0;
    }
    void stop()
    {
        EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
        qel_display::endWithSigterm(*qel);
    }
};

// The share of the foot-control bar's width that is filled, read along a row above its value.
double barFilled(const std::string& pixels)
{
    constexpr int kLeft = 19;
    constexpr int kRight = 457;
    int filled = 0;
    for (int x = kLeft; x <= kRight; ++x) filled += display_snapshot::pixel(pixels, x, 124) == kBarFill ? 1 : 0;
    return double(filled) / double(kRight - kLeft + 1);
}

bool kickBackLit(const std::string& pixels)
{
    return display_snapshot::pixel(pixels, 203, 189) == kLampOn;
}

class QelServiceFootControlPageTest : public QelServiceLivePagesTest, public testing::WithParamInterface<Start> {};

}  // namespace qel_service_live

using namespace qel_service_live;

// Raw pedal values as the emulated pedal gives them: at rest, half-way (49 %), full, kicked back.
TEST_P(QelServiceFootControlPageTest, TheBarAndTheKickBackLampFollowThePedal)
{
    ASSERT_NO_FATAL_FAILURE(startAs(GetParam()));
    ASSERT_TRUE(showSignalPage(330, 70, "SensorFootControl")) << qel->output();
    const struct {
        double pedal;
        double filled;
        bool kickBack;
    } cases[] = {{140, 0.49, false}, {175, 1.0, false}, {0, 0.0, false}, {45, 0.0, true}, {105, 0.0, false}, {160, 0.78, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(setItem("FootControlSensor", c.pedal));
        EXPECT_TRUE(shows([&](const std::string& pixels) {
            return std::abs(barFilled(pixels) - c.filled) < 0.02 && kickBackLit(pixels) == c.kickBack;
        })) << c.pedal;
    }
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    // The test ends with the technician's OK: the machine goes back to Idle and the motor never ran.
    ASSERT_TRUE(display_snapshot::touch(client, 335 + 30, 222 + 22));
    EXPECT_TRUE(qel->waitForOutput("mode Service::Idle", 10s)) << qel->output();
    stop();
}

INSTANTIATE_TEST_SUITE_P(Starts, QelServiceFootControlPageTest,
                         testing::Values(Start{"Plain", "mode StitchRegulator::StitchRegulatorKMTSewing", {}},
                                         Start{"InService", "mode Service::Idle", {"--hold-ctrl"}}),
                         [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

// The connection and safety lamps follow the item FrontHandleConnected; a key lamp lights while
// its handle key is held (key 2 is the left "I" of the front handles).
TEST_F(QelServiceLivePagesTest, TheButtonsPageFollowsTheHandleConnectionAndItsKeys)
{
    ASSERT_NO_FATAL_FAILURE(startAs(Start{"Plain", "mode StitchRegulator::StitchRegulatorKMTSewing", {}}));
    ASSERT_TRUE(showSignalPage(150, 70, "SensorKeyboard")) << qel->output();
    const auto lamp = [](const std::string& pixels, int x, int y) { return display_snapshot::pixel(pixels, x, y); };
    // Front connected, the safety, the rear connection; the front key lamps I, II, II, I.
    const auto front = [&](const std::string& p) { return lamp(p, 213, 79); };
    const auto safety = [&](const std::string& p) { return lamp(p, 213, 220); };
    const auto rear = [&](const std::string& p) { return lamp(p, 453, 79); };
    const int keyX[] = {18 + 9 + 8, 18 + 54 + 8, 18 + 112 + 8, 18 + 157 + 8};
    const auto key = [&](const std::string& p, int i) { return lamp(p, keyX[i], 147); };

    EXPECT_TRUE(shows([&](const std::string& p) { return front(p) == kLampOff && safety(p) == kLampOff && rear(p) == kLampOff; }));
    ASSERT_TRUE(setItem("FrontHandleConnected", 1));
    EXPECT_TRUE(shows([&](const std::string& p) { return front(p) == kLampOn && safety(p) == kLampOn && rear(p) == kLampOff; }));
    ASSERT_TRUE(keyState(2, true));
    EXPECT_TRUE(shows([&](const std::string& p) {
        return key(p, 0) == kLampOn && key(p, 1) == kLampOff && key(p, 2) == kLampOff && key(p, 3) == kLampOff;
    }));
    ASSERT_TRUE(keyState(2, false));
    EXPECT_TRUE(shows([&](const std::string& p) { return key(p, 0) == kLampOff; }));
    ASSERT_TRUE(setItem("FrontHandleConnected", 0));
    EXPECT_TRUE(shows([&](const std::string& p) { return front(p) == kLampOff && safety(p) == kLampOff; }));
    stop();
}
