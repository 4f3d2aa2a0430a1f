// The machine controller's messages: the mode name in their sent trace, the scoped lock, and
// the confirmation token that travels with a step but not in the text form.
#include "commands/CommandTesting.h"

#include <memory>

#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/MACI/ModeStepMessages.h"
#include "messaging/MSGI/IMsgFactory.h"
#include "system/SYMI/IManagerCB.h"

using namespace command_testing;
using namespace MACI;

namespace {

// Sends machine controller messages and checks what their trace lines, receivers and tokens show
// afterwards. The trace test compares captured lines with the number each send returned, the lock
// test keeps a running balance of lock and unlock messages, and the token test uses a callback
// object that counts confirmations and failures. Senders and receivers are created and destroyed
// inside onScriptThread, while the token test works directly on the test's own thread.
class LockCounter : public CMsgMACLockSystemMode::CMsgMACLockSystemModeReceiver {
public:
    // The lock test reads count in the same callback that sends, so each message has to reach
    // receive before its send returns.
    LockCounter() { setDirectDelivery(true); }
    void receive(const CMsgMACLockSystemMode& message) override { count += message.getLock() ? 1 : -1; }
    std::atomic<int> count{0};
};

// The token calls back here when its last holder lets go, so the counters show both whether the
// step has ended and how.
struct StepCB : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    int done = 0;
    int failed = 0;
};

class MachineControllerMessagesTest : public CommandTest {};

}  // namespace

TEST_F(MachineControllerMessagesTest, TheModeMessagesTraceTheModeName)
{
    const struct {
        std::int32_t runMode;
        std::int32_t subMode;
        const char* name;
    } cases[] = {{2, 14, "Service::InfoVersions"}, {0, 0, "Sewing"}, {6, 5, "StitchRegulator::StitchRegulatorFreeHand"}};
    TCSI::CTraceChannel& changeTrace = CMsgMACChangeSystemMode::getClassChannel().getTraceChannel();
    TCSI::CTraceChannel& refusedTrace = CMsgMACRequestedSystemModeNotSet::getClassChannel().getTraceChannel();
    changeTrace.setLevel(TCSI::Level::Info);
    refusedTrace.setLevel(TCSI::Level::Info);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks look at the front line of each type, so the lines of the previous case have
        // to go first.
        lines.clear();
        std::uint32_t change = 0;
        std::uint32_t refused = 0;
        onScriptThread([&] {
            CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender sender;
            change = sender.send(c.runMode, c.subMode);
            CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetSender answer;
            refused = answer.send(c.runMode, c.subMode);
        });
        const std::vector<std::string> changeLines = lines.texts("CMsgMACChangeSystemMode");
        ASSERT_FALSE(changeLines.empty());
        // The line opens with the number that send returned and closes with the mode name: a
        // return of 7 for mode 0, 0 needs a line that starts with "7 >>> " and ends with ":
        // Sewing".
        EXPECT_TRUE(changeLines.front().starts_with(std::to_string(change) + " >>> ")) << changeLines.front();
        EXPECT_TRUE(changeLines.front().ends_with(std::string(": ") + c.name)) << changeLines.front();
        const std::vector<std::string> refusedLines = lines.texts("CMsgMACRequestedSystemModeNotSet");
        ASSERT_FALSE(refusedLines.empty());
        EXPECT_TRUE(refusedLines.front().starts_with(std::to_string(refused) + " >>> ")) << refusedLines.front();
        EXPECT_TRUE(refusedLines.front().ends_with(std::string(": ") + c.name)) << refusedLines.front();
    }
    changeTrace.resetLevel();
    refusedTrace.resetLevel();
}

TEST_F(MachineControllerMessagesTest, TheScopedLockLocksForItsLifetimeAndLocksNest)
{
    std::unique_ptr<LockCounter> counter;
    onScriptThread([&] { counter = std::make_unique<LockCounter>(); });
    onScriptThread([&] {
        CMsgMACLockSystemMode::CLockSystemMode outer;
        {
            // The inner lock sends its own lock message although one is already on: the balance
            // goes from 1 to 2, back to 1 when this scope closes, and to 0 when the outer lock
            // goes with the callback.
            CMsgMACLockSystemMode::CLockSystemMode inner;
            EXPECT_EQ(counter->count, 2);
        }
        EXPECT_EQ(counter->count, 1);
    });
    EXPECT_EQ(counter->count, 0);
    onScriptThread([&] { counter.reset(); });
}

TEST_F(MachineControllerMessagesTest, AStepMessageHoldsItsTokenAndOneMadeFromTextHoldsNone)
{
    StepCB step;
    {
        SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&step));
        MMU::CRcPtrConst<CMsgMACPrepareModeChange> message(CMsgMACPrepareModeChange::create(true, 2, 14, token));
        // From here the message is the only holder, so done stays at 0 until the end of this scope
        // drops the message and the token with it.
        token = nullptr;
        EXPECT_EQ(step.done, 0);
        EXPECT_FALSE(message->getToken().isNull());
        EXPECT_EQ(message->getRunMode(), 2);
    }
    EXPECT_EQ(step.done, 1);
    EXPECT_EQ(step.failed, 0);
    // The factory gets nothing but the type name, so there is no token to pass along; the cast
    // below checks that the name led to the right type.
    std::unique_ptr<MSGI::IMessage> fromText(MSGI::IMsgFactory::getInstance().create("CMsgMACSystemDoCalibrate"));
    auto* calibrate = dynamic_cast<CMsgMACSystemDoCalibrate*>(fromText.get());
    ASSERT_NE(calibrate, nullptr);
    EXPECT_TRUE(calibrate->getToken().isNull());
}
