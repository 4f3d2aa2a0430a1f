// The TimeoutMs rule of a waiting check for 0, as its class chooses it.
#include "CommandTesting.h"

#include "commands/CMDI/CWaitingCmd.h"

using namespace command_testing;

namespace {

// Waits for nothing that comes; for TimeoutMs 0 it waits "ZeroMs" (0: not at all).
class CCmdTSTNeverHolds : public CMDI::TCmd<CCmdTSTNeverHolds, CMDI::CWaitingCmd> {
    QEL_COMMAND(CCmdTSTNeverHolds);
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        // The answer of zeroTimeoutMs() comes from the script, so one class can play each of the
        // policies tested below.
        SERI::stream(c, "ZeroMs", m_zeroMs);
    }

private:
    bool isFulfilled() override { return false; }
    void startWaiting() override {}
    void stopWaiting() override {}
    std::int32_t zeroTimeoutMs() override { return m_zeroMs; }
    std::int32_t m_zeroMs = 0;
};

class WaitingPolicyTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The class has to be registered before a script that names it as an element is run.
        CCmdTSTNeverHolds::registerClass();
    }
};

std::string never(std::int32_t timeoutMs, std::int32_t zeroMs)
{
    return script({element("CCmdTSTNeverHolds", "<TimeoutMs>" + std::to_string(timeoutMs) + "</TimeoutMs><ZeroMs>" +
                                                    std::to_string(zeroMs) + "</ZeroMs>")});
}

}  // namespace

// A finished wait is heard as "F", since isFulfilled() never holds. The tick count then tells
// which timeout was in force.
TEST_F(WaitingPolicyTest, ZeroFailsAtOnceUnlessTheClassWaitsForIt)
{
    const struct {
        std::int32_t timeoutMs;
        std::int32_t zeroMs;
        int minTicks;
        int maxTicks;
    } cases[] = {{0, 0, 0, 0}, {0, 30, 3, 4}, {50, 30, 5, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeoutMs) + "/" + std::to_string(c.zeroMs));
        RecordingClient client;
        const int ticks = run(never(c.timeoutMs, c.zeroMs), client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_GE(ticks, c.minTicks);
        EXPECT_LE(ticks, c.maxTicks);
    }
    RecordingClient client;
    // With -1 the command goes on waiting: the run uses up its limit of 20 ticks and the client
    // has heard neither success nor failure.
    EXPECT_EQ(run(never(0, -1), client, 20), 20);
    EXPECT_EQ(client.heard(), "");
}
