// The speed sensor in the running program: a PC tool, subscribed to the sensor's requests
// through the message gateway of qel --headless on the shipped data (where the sewing run
// control has started the sensor), presses the emulated pedal to raw 140. The pedal arms the
// upper-shaft security, and the sensor asks for a pedal start at 49 %: (140 − 105) of 70
// raw steps is half the pedal, 127 of 255, at the full slider.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/SensorFootTesting.h"

namespace {

using namespace std::chrono_literals;

class QelSpeedSensorTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    void SetUp() override
    {
        // Without the sensor foot the machine starts in Sewing, with the sewing run control.
        ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
        ASSERT_NO_FATAL_FAILURE(start({"--trace", "SYM=4,MSSKZ2=4"}));
        ASSERT_TRUE(qel->waitForOutput("**** Initialization done ***", 60s)) << qel->output();
        ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
    }
    // Sends the request and reads its reply, skipping message texts.
    std::string request(const std::string& text)
    {
        EXPECT_TRUE(client.sendMessage(3, text));
        for (int i = 0; i < 50; ++i) {
            const std::optional<std::string> reply = client.readMessageOf(3, 10s);
            if (!reply) return "";
            if (reply->rfind("OK", 0) == 0 || reply->rfind("ERROR", 0) == 0) return *reply;
        }
        return "";
    }
    // Sets the emulator item; true once an item took it.
    bool setItem(const std::string& item, double value)
    {
        const std::string text = "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"" + item + "\"</itemId><value>" +
                                 std::to_string(value) + "</value></CMsgPFEChangeItemValue>";
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string reply = request(text);
            if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, " 1") == 0) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // The next request of the sensor as "<State> <Value>"; "" when none came.
    std::string nextRequest(std::chrono::seconds limit = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<std::string> text = client.readMessageOf(3, 1s);
            if (!text || text->rfind("<CMsgMSSSet", 0) != 0) continue;
            return field(*text, "State") + " " + field(*text, "Value");
        }
        return "";
    }
    static std::string field(const std::string& text, const std::string& name)
    {
        const std::size_t open = text.find("<" + name + ">");
        const std::size_t close = text.find("</" + name + ">");
        if (open == std::string::npos || close == std::string::npos) return "?";
        std::string value = text.substr(open + name.size() + 2, close - open - name.size() - 2);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        return value;
    }
};

}  // namespace

TEST_F(QelSpeedSensorTest, ThePedalAtRaw140AsksForAPedalStartAt49Percent)
{
    ASSERT_EQ(request("SUBSCRIBE CMsgMSSSet"), "OK");
    // The sewing run control, made at start-up, has activated the sensor (result 7); it found
    // the foot control plugged in and asked for a stop.
    ASSERT_TRUE(qel->waitForOutput("FootControlSensor Inactive", 30s)) << qel->output();
    // The pedal rests longer than the 500 ms it must, then it is pressed.
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(setItem("FootControlSensor", 140)) << qel->output();
    EXPECT_EQ(nextRequest(), "1 49") << qel->output();
    // Let go, the pedal asks for the stop.
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    EXPECT_EQ(nextRequest(), "0 0") << qel->output();

    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "") << qel->output();
}
