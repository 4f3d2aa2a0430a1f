// The encoder, medium and production-test interfaces: encoder reports per encoder code (no
// turn lost under pool pressure, no division by a report without ticks), the medium's last
// notification and the loop-back check, and the check of the production test's response.
#include "commands/CommandTesting.h"

#include <memory>
#include <vector>

#include "interfaces/EMFI/MediumInterface.h"
#include "interfaces/MIEI/EncoderMessages.h"
#include "interfaces/SRCI/ServiceTestInterface.h"

using namespace command_testing;
using MIEI::CMsgMIEEncoderValueChanged;

namespace {

// Writes each report it receives into one string, so a single comparison checks the codes, the
// deltas and the order of arrival.
class Knob : public CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedReceiver {
public:
    void receive(const CMsgMIEEncoderValueChanged& m) override
    {
        heard += std::to_string(m.getEncoderCode()) + ":" + std::to_string(m.getDelta()) + " ";
    }
    std::string heard;
};

class InputInterfacesTest : public CommandTest {
protected:
    // Frees both objects on the thread that made them, and does so before the base class is torn
    // down. In tests that never call makeEncoder both pointers are null and the resets do nothing.
    void TearDown() override
    {
        onScriptThread([&] {
            knob.reset();
            encoder.reset();
        });
        CommandTest::TearDown();
    }
    // Has to run before turn(), which uses encoder without a null check.
    void makeEncoder()
    {
        onScriptThread([&] {
            knob = std::make_unique<Knob>();
            encoder = std::make_unique<CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedSender>();
        });
    }
    // Sends one report and settles before returning, so the caller can check knob->heard at once.
    // The result is the serial from send(), which is 0 when the report was not sent.
    std::uint32_t turn(std::int32_t code, std::int32_t delta)
    {
        std::uint32_t serial = 0;
        onScriptThread([&] { serial = encoder->send(code, delta, CMsgMIEEncoderValueChanged::kTicksPerRotation); });
        settle();
        return serial;
    }
    std::unique_ptr<Knob> knob;
    std::unique_ptr<CMsgMIEEncoderValueChanged::CMsgMIEEncoderValueChangedSender> encoder;
};

}  // namespace

TEST_F(InputInterfacesTest, EncoderReportsReachTheReceiversOfTheirCodeAndNoTurnIsLostUnderPressure)
{
    makeEncoder();
    // Only code 2 is registered, so the turn of encoder 1 below must leave no trace in heard.
    onScriptThread([&] { knob->registerEncoderCode(2, true); });
    turn(1, 5);
    turn(2, -3);
    EXPECT_EQ(knob->heard, "2:-3 ");
    // The channel keeps the last report of any encoder.
    EXPECT_EQ(CMsgMIEEncoderValueChanged::getLastMessage()->getEncoderCode(), 2);

    MMU::CUntypedMemPool& pool = CMsgMIEEncoderValueChanged::getPool();
    // Takes messages without sending them until two blocks are left. In that state send() gives 0
    // and posts nothing.
    std::vector<CMsgMIEEncoderValueChanged*> held;
    while (pool.getFreeCount() > 2) held.push_back(CMsgMIEEncoderValueChanged::create(true, 9, 0, 96));
    // The deltas of the two unsent turns are kept and added to the next report that gets through:
    // 4 + 6 + 1 = 11, heard as one "2:11".
    EXPECT_EQ(turn(2, 4), 0u);
    EXPECT_EQ(turn(2, 6), 0u);
    // Gives the blocks back to the pool, without which the next turn would be held back too.
    for (CMsgMIEEncoderValueChanged* message : held) delete message;
    turn(2, 1);
    EXPECT_EQ(knob->heard, "2:-3 2:11 ");

    onScriptThread([&] { knob->registerEncoderCode(2, false); });
    EXPECT_EQ(CMsgMIEEncoderValueChanged::keyedReceivers().getReceiverCount(2), 0);
    turn(2, 1);
    EXPECT_EQ(knob->heard, "2:-3 2:11 ");
}

TEST_F(InputInterfacesTest, AReportIsScaledPerRotationAndOneWithoutTicksIsRefused)
{
    // The result is delta * span / ticks without the fraction: 48 * 200 / 96 = 100, and 1 * 200 /
    // 96 = 2. The last row exceeds 32 bits and stops at the largest value. Zero or negative ticks
    // are refused and the result stays 0.
    const struct {
        std::int32_t delta, ticks, span;
        bool scaled;
        std::int32_t result;
    } cases[] = {{48, 96, 200, true, 100}, {-48, 96, 200, true, -100}, {1, 96, 200, true, 2},
                 {48, 0, 200, false, 0},   {48, -96, 200, false, 0},  {2147483647, 1, 200, true, 2147483647}};
    for (const auto& c : cases) {
        std::int32_t result = 0;
        EXPECT_EQ(CMsgMIEEncoderValueChanged(1, c.delta, c.ticks).scaleDelta(c.span, result), c.scaled) << c.delta;
        EXPECT_EQ(result, c.result) << c.delta << "/" << c.ticks;
    }
}

TEST_F(InputInterfacesTest, TheMediumKeepsItsLastNotificationAndTheLoopBackFailsWithoutDevice)
{
    onScriptThread([] {
        EMFI::CMsgEMFMediumNotification::CMsgEMFMediumNotificationSender sender;
        sender.send(true);
    });
    EXPECT_TRUE(EMFI::CMsgEMFMediumNotification::getLastInserted());
    onScriptThread([] { EMFI::CMsgEMFMediumNotification::CMsgEMFMediumNotificationSender().send(false); });
    EXPECT_FALSE(EMFI::CMsgEMFMediumNotification::getLastInserted());
    RecordingClient client;
    EXPECT_EQ(run(script({element("CCmdEMFCheckLoopBack")}), client), 0);
    EXPECT_EQ(client.heard(), "F");
}

TEST_F(InputInterfacesTest, TheResponseCheckWaitsForTheExpectedResponse)
{
    using SRCI::CMsgSRCTestResponse;
    const auto respond = [&](std::int32_t response) {
        onScriptThread([&] { CMsgSRCTestResponse::CMsgSRCTestResponseSender().send(response); });
        settle();
    };
    const auto check = [](std::int32_t timeoutMs, std::int32_t response) {
        return element("CCmdSRCCheckTestResponse",
                       attribute("TimeoutMs", std::to_string(timeoutMs)) + attribute("Response", std::to_string(response)));
    };
    // The last response outlives a single test, so it is read here instead of assumed. A check for
    // that value succeeds even with a timeout of 0.
    const std::int32_t last = CMsgSRCTestResponse::getLastResponse();
    RecordingClient now;
    EXPECT_EQ(run(script({check(0, last)}), now), 0);
    EXPECT_EQ(now.heard(), "S");

    // Only the latest response counts: after 3 and then 4, the first case below asks for 3 and
    // fails.
    respond(3);
    respond(4);
    EXPECT_EQ(CMsgSRCTestResponse::getLastResponse(), 4);
    // A tick covers 10 ms, so 200 ms end after 20 ticks and 1 ms still takes a whole one. With -1
    // the check passes over responses 1 and 2 and succeeds at the third.
    const struct {
        std::int32_t timeoutMs, response;
        std::vector<std::int32_t> responses;  // sent one tick apart while it runs
        const char* heard;
        int ticks;
    } cases[] = {
        {0, 3, {}, "F", 0},
        {1, 1, {}, "F", 1},  // the defaults: 1 ms
        {-1, 3, {1, 2, 3}, "S", 3},
        {200, 2, {1, 4}, "F", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeoutMs) + "/" + std::to_string(c.response));
        RecordingClient client;
        CMDI::CCmdExecuter* executer = loaded(script({check(c.timeoutMs, c.response)}));
        onScriptThread([&] { executer->execute(&client, true); });
        settle();
        int ticks = 0;
        for (std::int32_t response : c.responses) {
            step();
            ++ticks;
            respond(response);
        }
        ticks += awaitEnd(client, 30);
        EXPECT_EQ(client.heard(), c.heard);
        // One extra tick is accepted, so the bounds are c.ticks and c.ticks + 1.
        EXPECT_GE(ticks, c.ticks);
        EXPECT_LE(ticks, c.ticks + 1);
    }
}

TEST_F(InputInterfacesTest, TheTestMessagesTraceTheirValueNames)
{
    using namespace SRCI;
    CMsgSRCTestCommand::getClassChannel().getTraceChannel().setLevel(TCSI::Level::Info);
    onScriptThread([] {
        CMsgSRCTestCommand::CMsgSRCTestCommandSender sender;
        sender.send(std::int32_t(1));
        sender.send(std::int32_t(7));
    });
    std::vector<std::string> sent;
    // Keeps only the lines that trace a send. Value 1 has a name and is traced as "Step", while 7
    // has none and appears as the number.
    for (const std::string& line : lines.texts("CMsgSRCTestCommand")) {
        if (line.find(" >>> ") != std::string::npos) sent.push_back(line);
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].ends_with(": Step")) << sent[0];
    EXPECT_TRUE(sent[1].ends_with(": 7")) << sent[1];
    // The level belongs to the channel of the class and would otherwise stay raised for later
    // tests.
    CMsgSRCTestCommand::getClassChannel().getTraceChannel().resetLevel();
    EXPECT_STREQ(CMsgSRCTestResponse::nameOf(0), "Not yet started");
    EXPECT_STREQ(CMsgSRCTestUserConfirmed::nameOf(1), "Cancelled");
    EXPECT_EQ(CMsgSRCTestResponse::nameOf(5), nullptr);
}
