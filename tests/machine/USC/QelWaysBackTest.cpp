// Every way back to sewing in the running program, with the sensor foot plugged in and
// unplugged: from setup's home menu and a setup page by the round key (function 46), out of
// service by its ESC and then the round key, by the home menu's sewing tile, and out of the
// lock by its key (function 41) and the machine-state pages' SEW key. After each the pedal (a
// tool's foot-control value) sews a seam and the stitch counter grows. One qel per foot state
// takes every way in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "SewingRoad.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace sewing_road;

struct Place {
    const char* name;
    // From the sewing screen to the place, and the way back to sewing.
    std::vector<std::string> there;
    std::vector<std::string> back;
};

// A step is a touch "x,y", a function "fN", or a mode request "mR,S"; each ends when the modes
// it names ("=R,S" after it, several with ";") have been reported.
const Place kPlaces[] = {
    {"the round key from setup's home menu", {"f46=3,160"}, {"f46"}},
    {"the round key from a setup page", {"f46=3,160", "240,68=3,1"}, {"f46"}},
    {"the round key after ESC out of service", {"m2,1=2,1"}, {"432,244=3,0", "f46"}},
    {"the home menu's sewing tile", {"f46=3,160"}, {"90,68"}},
    {"out of the lock", {"f46=3,160", "390,68=3,158"}, {"f41", "24,251"}},
};

class QelWaysBackTest : public SewingRoad {
protected:
    void startWithFoot(bool plugged)
    {
        if (plugged) {
            ASSERT_TRUE(testing_support::storeEmulatorValue(registryFile, "SensorFootConnectedInput", 1));
            ASSERT_NO_FATAL_FAILURE(startAsShipped("USC=4", {}, "MAIN/Info/Default> mode StitchRegulator::StitchRegulatorKMTSewing"));
        } else {
            ASSERT_NO_FATAL_FAILURE(startSewing());
        }
        ASSERT_EQ(request("SUBSCRIBE CMsgMACSystemModeChanged"), "OK");
        ASSERT_TRUE(client.awaitAnnounced({85}, true)) << qel->output();
        sewingMode = plugged ? "RunMode=6 SubMode=6" : "RunMode=0 SubMode=0";
        regulated = plugged;
    }

    // Takes the step and waits for the modes it names.
    void take(const std::string& step)
    {
        SCOPED_TRACE(step);
        const std::size_t equals = step.find('=');
        const std::string what = step.substr(0, equals);
        const std::optional<std::string> before = display_snapshot::snapshot(client);
        if (what[0] == 'f') {
            ASSERT_TRUE(virtualFunction(std::stoi(what.substr(1))));
        } else if (what[0] == 'm') {
            // Asked again while the machine refuses it (a change under way, the sensor foot's
            // read-out holding mode changes).
            const std::size_t comma = what.find(',');
            const std::string want = "RunMode=" + what.substr(1, comma - 1) + " SubMode=" + what.substr(comma + 1);
            bool entered = false;
            for (int attempt = 0; attempt < 10 && !entered; ++attempt) {
                const std::string reply = request("<CMsgMACChangeSystemMode ID=\"0 \" VERSION=\"0 \"><RunMode>" +
                                                  what.substr(1, comma - 1) + "</RunMode><SubMode>" + what.substr(comma + 1) +
                                                  "</SubMode></CMsgMACChangeSystemMode>");
                ASSERT_EQ(reply.rfind("OK", 0), 0u) << reply;
                entered = !next("CMsgMACSystemModeChanged", {"RunMode", "SubMode"}, want, 5s).empty();
            }
            ASSERT_TRUE(entered) << want << qel->output();
            std::this_thread::sleep_for(1500ms);
            return;
        } else {
            const std::size_t comma = what.find(',');
            ASSERT_NO_FATAL_FAILURE(touch(std::stoi(what.substr(0, comma)), std::stoi(what.substr(comma + 1))));
        }
        if (equals == std::string::npos) {
            // The next screen, once it has come in (after the 350 ms of the round key, a slide).
            std::this_thread::sleep_for(500ms);
            if (before) {
                EXPECT_TRUE(qel_display::settlesAwayFrom(client, *before)) << step;
            }
            return;
        }
        std::string modes = step.substr(equals + 1);
        for (std::size_t at = 0; at < modes.size();) {
            const std::size_t end = std::min(modes.find(';', at), modes.size());
            const std::string mode = modes.substr(at, end - at);
            const std::size_t comma = mode.find(',');
            const std::string want = "RunMode=" + mode.substr(0, comma) + " SubMode=" + mode.substr(comma + 1);
            ASSERT_NE(next("CMsgMACSystemModeChanged", {"RunMode", "SubMode"}, want, 30s), "") << want << qel->output();
            at = end + 1;
        }
        // The new screen slides in; a touch meanwhile lands on the old one.
        std::this_thread::sleep_for(1500ms);
    }

    // A touch of the display through the snapshot service.
    void touch(int x, int y)
    {
        std::string click(16, '\0');
        const std::int32_t fields[4] = {1, 1, x, y};
        std::memcpy(click.data(), fields, sizeof fields);
        ASSERT_TRUE(client.sendMonitorMessage(85, click));
        ASSERT_EQ(client.readMonitorMessageOf(85), std::string(4, '\0'));
    }

    double stitchesTotal()
    {
        const std::string answer = run({shaft_scripts::parameterToVariable("QEL_STITCHES_TOTAL", "stitches")});
        EXPECT_TRUE(shaft_scripts::succeeded(answer)) << answer;
        return valueOf(answer, "stitches");
    }

    // Whether a seam of the pedal (the fabric moved under the sensor foot where it regulates)
    // made the stitch counter grow; a start refused while the foot is read out is pressed again.
    bool sewsASeam()
    {
        const double before = stitchesTotal();
        for (int attempt = 0; attempt < 4; ++attempt) {
            EXPECT_TRUE(setItem("FootControlSensor", 0));
            std::this_thread::sleep_for(1000ms);
            EXPECT_TRUE(setItem("FootControlSensor", 140));
            for (int i = 1; i <= 30; ++i) {
                if (regulated) {
                    EXPECT_TRUE(setItem("FabricPositionX", fabric += 0.5));
                }
                std::this_thread::sleep_for(60ms);
            }
            EXPECT_TRUE(setItem("FootControlSensor", 0));
            // The counters are announced once the shaft has stopped.
            for (int wait = 0; wait < 20; ++wait) {
                std::this_thread::sleep_for(250ms);
                if (stitchesTotal() > before) return true;
            }
        }
        return false;
    }

    void takeEveryWayBack()
    {
        ASSERT_TRUE(sewsASeam()) << "from the start" << qel->output();
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(place.name);
            drop();
            for (const std::string& step : place.there) ASSERT_NO_FATAL_FAILURE(take(step));
            for (const std::string& step : place.back) ASSERT_NO_FATAL_FAILURE(take(step));
            ASSERT_NE(next("CMsgMACSystemModeChanged", {"RunMode", "SubMode"}, sewingMode, 30s), "") << qel->output();
            std::this_thread::sleep_for(1000ms);
            EXPECT_TRUE(sewsASeam()) << qel->output();
        }
        shutDown();
    }

    std::string sewingMode;
    bool regulated = false;
    double fabric = 0.0;
};

}  // namespace

TEST_F(QelWaysBackTest, WithTheFootUnpluggedEveryWayBackSewsPlainly)
{
    ASSERT_NO_FATAL_FAILURE(startWithFoot(false));
    takeEveryWayBack();
    // Straight into Sewing: the stitch regulation is never asked to regulate with the foot it
    // reported absent, which would show the box that asks to check the foot.
    EXPECT_EQ(qel->output().find("mode StitchRegulator::"), std::string::npos) << qel->output();
    EXPECT_EQ(qel->output().find("Display Message CheckFoot"), std::string::npos) << qel->output();
}

TEST_F(QelWaysBackTest, WithTheFootPluggedInEveryWayBackSewsRegulated)
{
    ASSERT_NO_FATAL_FAILURE(startWithFoot(true));
    takeEveryWayBack();
}

namespace {

// The pixels of the SEW key's place in the machine-state pages' bar, once settled.
std::string sewKeyArea(spd_testing::SpdClient& client)
{
    return qel_display::settledArea(client, 5, 233, 38, 36);
}

}  // namespace

// The locked screen takes no touch; the round key (the key input's key 800, as the window's
// round key reports it) and a tool's function 41 open the machine-state pages over it, whose
// ESC goes back to the locked screen and whose SEW leaves the lock for sewing.
TEST_F(QelWaysBackTest, TheLockIsLeftByItsKeyFromTheWindowAndFromATool)
{
    ASSERT_NO_FATAL_FAILURE(startWithFoot(false));
    ASSERT_NO_FATAL_FAILURE(take("f46=3,160"));
    ASSERT_NO_FATAL_FAILURE(take("390,68=3,158"));
    const std::string locked = sewKeyArea(client);
    ASSERT_FALSE(locked.empty());
    ASSERT_NO_FATAL_FAILURE(touch(24, 251));
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(sewKeyArea(client), locked);
    const auto roundKey = [&](bool pressed) {
        const std::string reply = request(std::string("<CMsgKICKeyStateChanged ID=\"0 \" VERSION=\"0 \"><KeyCode>800</KeyCode><KeyPressed>") +
                                          (pressed ? "1" : "0") + "</KeyPressed></CMsgKICKeyStateChanged>");
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
    };
    roundKey(true);
    roundKey(false);
    std::this_thread::sleep_for(1000ms);
    const std::string pages = sewKeyArea(client);
    EXPECT_NE(pages, locked);
    ASSERT_NO_FATAL_FAILURE(take("445,251"));
    EXPECT_EQ(sewKeyArea(client), locked);
    ASSERT_NO_FATAL_FAILURE(take("f41"));
    EXPECT_EQ(sewKeyArea(client), pages);
    drop();
    ASSERT_NO_FATAL_FAILURE(take("24,251=0,0"));
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(sewsASeam()) << qel->output();
    shutDown();
}
