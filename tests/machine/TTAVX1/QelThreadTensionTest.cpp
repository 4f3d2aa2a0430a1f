// The running program: a PC tool changes QEL_THREAD_TENSION on the parameter controller of
// qel --headless on the shipped data, and the emulated tension stepper goes to the position of
// that tension: the handler reports it through the message gateway, and the emulator stores
// the stepper's turns on the tool's request.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <thread>

#include "PacTool.h"
#include "messaging/ShippedQel.h"

namespace {

using namespace std::chrono_literals;

class QelThreadTensionTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start({"--trace", "SYM=4"}));
        ASSERT_TRUE(qel->waitForOutput("**** Initialization done ***", 60s)) << qel->output();
        // The parameter controller and the gateway take requests once their ids are announced.
        std::set<int> open;
        while (open.count(1) == 0 || open.count(3) == 0) {
            const std::optional<std::string> ids = client.readMessageOf(0, 60s);
            ASSERT_TRUE(ids.has_value()) << qel->output();
            for (const auto& [kind, id] : spd_testing::recordsOf(*ids)) {
                if (kind == 1) open.insert(id);
            }
        }
    }
    // The next gateway text that starts with the prefix; "" when none came.
    std::string gatewayText(const std::string& prefix)
    {
        for (int i = 0; i < 50; ++i) {
            const std::optional<std::string> text = client.readMessageOf(3, 10s);
            if (!text) return "";
            if (text->rfind(prefix, 0) == 0) return *text;
        }
        return "";
    }
    void stop()
    {
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
        EXPECT_EQ(qel->output().find("/Error/"), std::string::npos) << qel->output();
    }
};

}  // namespace

TEST_F(QelThreadTensionTest, AToolsTensionOnTheParameterControllerMovesTheEmulatedStepperToItsPosition)
{
    tension_testing::PacTool tool(client);
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgTTAStepperStateChanged"));
    ASSERT_EQ(gatewayText("OK"), "OK");
    ASSERT_TRUE(tool.listen(300));
    EXPECT_EQ(tool.answer(), "4 300 4.000000") << "the shipped tension";
    // 5.0 lies above the break point at 4.0: 800 + 400 steps; 1200 quarter steps are 3.75 turns.
    ASSERT_TRUE(tool.change(300, 5));
    // The answer and the stepper's reports come on two ids in either order: both are read as
    // they come.
    bool answered = false;
    std::string state;
    for (int i = 0; i < 100 && !(answered && state.find("<Value>1200 </Value>") != std::string::npos); ++i) {
        const auto message = client.readMessage(10s);
        if (!message) break;
        if (message->first == tension_testing::PacTool::kId) {
            answered = answered || tension_testing::PacTool::textOf(message->second) == "4 300 5.000000";
        } else if (message->first == 3 && message->second.rfind("<CMsgTTAStepperStateChanged", 0) == 0) {
            state = message->second;
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_NE(state.find("<Value>1200 </Value>"), std::string::npos) << state << qel->output();
    EXPECT_NE(state.find("<MaxSteps>3200 </MaxSteps>"), std::string::npos) << state;

    // The emulated stepper follows its steps on the emulator's ticks, which a loaded host hands
    // out late: what is stored is asked for again until it has got there (or a minute has passed).
    std::optional<double> turns;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    for (bool first = true; !(turns && std::fabs(*turns - 3.75) < 1e-9) && std::chrono::steady_clock::now() < giveUp;
         first = false) {
        if (!first) std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(client.sendMessage(3, "<CMsgPFESaveItemValues ID=\"0 \" VERSION=\"0 \"/>"));
        turns = storedValue("ThreadTensionStepper");
    }
    ASSERT_TRUE(turns.has_value()) << qel->output();
    EXPECT_NEAR(*turns, 3.75, 1e-9);
    stop();
}
