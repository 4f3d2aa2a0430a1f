// The mode-lock, mode-change preparation and calibration commands with real confirmation
// tokens: what each holds back, confirms and fails, and the lock they give back.
#include "commands/CommandTesting.h"

#include <atomic>
#include <memory>

#include "MachineControllerDouble.h"
#include "interfaces/MACI/ModeStepCommands.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"

using namespace command_testing;
using interface_testing::MachineControllerDouble;
using namespace MACI;

namespace {

// What the tokens of one step reported.
struct Step : SYMI::IManagerCB {
    // Called when the last holder releases a token that nobody has failed, so an ignored token
    // counts as done.
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    // Puts both counts into one string: "0/0" is still open, "1/0" confirmed once, "0/1" failed
    // once. A step reported twice shows up as well, for example as "1/1".
    std::string outcome() const { return std::to_string(done) + "/" + std::to_string(failed); }
    // Atomic because tokens are released on the script thread while the test thread reads the
    // counts.
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

// The scripts' time runs in ticks of 10 ms, so waitMs(300) lasts 30 steps.
std::string waitMs(std::int32_t ms)
{
    return element("CCmdWait", attribute("TimeoutMs", std::to_string(ms)));
}
std::string failing()
{
    return element("CCmdFail");
}
// Wraps the commands into a sequence and makes it the attribute from which the holding commands
// take their nested script.
std::string nestedCommands(std::initializer_list<std::string> commands)
{
    return asAttribute("NestedCommands", sequence(commands));
}

class ModeStepCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The current mode is static and would otherwise carry over from the test before. The
        // double is not built here, so mac stays null and nothing answers mode requests unless a
        // test creates it.
        CMsgMACSystemModeChanged::resetCurrentSystemMode();
    }
    void TearDown() override
    {
        onScriptThread([&] { mac.reset(); });
        CMsgMACSystemModeChanged::resetCurrentSystemMode();
        CommandTest::TearDown();
    }
    // Announces a mode change with a token of the step (or none); only the message holds it.
    void announce(std::int32_t runMode, std::int32_t subMode, Step* step)
    {
        onScriptThread([&] {
            CMsgMACPrepareModeChange::CMsgMACPrepareModeChangeSender sender;
            // The token is a temporary that goes straight into the message. If no command takes it
            // over, it is released with the message and the step reads "1/0" as soon as settle
            // returns.
            sender.send(runMode, subMode, SYMI::CConfirmationTokenPtr(step ? new SYMI::CConfirmationToken(step) : nullptr));
        });
        settle();
    }
    // The step has to outlive its token, since the token reports to it when it is released.
    void calibrate(bool postCalibrate, Step& step)
    {
        onScriptThread([&] {
            CMsgMACSystemDoCalibrate::CMsgMACSystemDoCalibrateSender sender;
            sender.send(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&step)), postCalibrate);
        });
        settle();
    }
    // With deleteWhenDone the returned pointer is good only until the script ends; without it the
    // caller has to delete the executer on the script thread.
    CMDI::CCmdExecuter* started(const std::string& text, RecordingClient& client, bool deleteWhenDone = true)
    {
        CMDI::CCmdExecuter* executer = loaded(text);
        onScriptThread([&] { executer->execute(&client, deleteWhenDone); });
        settle();
        return executer;
    }
    std::unique_ptr<MachineControllerDouble> mac;
};

// The nested argument is a finished attribute, appended as it stands.
std::string delay(std::int32_t timeoutMs, bool refuseOnFail, const std::string& nested)
{
    return element("CCmdMACDelayModeChange", attribute("TimeoutMs", std::to_string(timeoutMs)) +
                                                 attribute("RefuseOnFail", refuseOnFail ? "1" : "0") + nested);
}

// With notSystemMode set the filter is turned round, so the command reacts to modes outside the
// given run mode.
std::string prepare(std::int32_t timeoutMs, const std::string& runMode, bool notSystemMode, const std::string& nested)
{
    return element("CCmdMACPrepareModeChange", attribute("TimeoutMs", std::to_string(timeoutMs)) +
                                                   attribute("RunMode", text(runMode)) + attribute("SubMode", text("*")) +
                                                   attribute("NotSystemMode", notSystemMode ? "1" : "0") + nested);
}

}  // namespace

TEST_F(ModeStepCommandsTest, ADelayHoldsTheAnnouncedChangeUntilItsNestedCommandsEndOrRefusesIt)
{
    // The client hears the result of the nested commands, not what became of the mode change: in
    // the first and fourth rows the step is refused and the script still succeeds. RefuseOnFail
    // matters only when the nested commands fail, as the last two rows show.
    const struct {
        const char* name;
        std::int32_t timeoutMs;
        bool refuseOnFail;
        bool nestedFails;
        const char* duringNested;  // step outcome (done/failed) while the nested commands still run
        const char* atEnd;
        const char* heard;
    } cases[] = {
        {"0 refuses at once", 0, false, false, "0/1", "0/1", "S"},
        {"held without limit", -1, false, false, "0/0", "1/0", "S"},
        {"held within its time", 1000, false, false, "0/0", "1/0", "S"},
        {"refused when the time passes first", 100, false, false, "0/1", "0/1", "S"},
        {"failing nested commands let it proceed", -1, false, true, "0/0", "1/0", "F"},
        {"or refuse it with RefuseOnFail", -1, true, true, "0/0", "0/1", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Step phase;
        RecordingClient client;
        started(script({delay(c.timeoutMs, c.refuseOnFail,
                              c.nestedFails ? nestedCommands({waitMs(300), failing()}) : nestedCommands({waitMs(300)}))}),
                client);
        // The nested wait lasts 30 ticks. The announcement comes after 5, and the look at the open
        // step 20 later, at about 25: past the 100 ms limit of the fourth row, but before the
        // nested commands end.
        step(5);
        announce(2, 14, &phase);
        step(20);
        EXPECT_EQ(phase.outcome(), c.duringNested);
        EXPECT_EQ(client.heard(), "");
        awaitEnd(client, 20);
        EXPECT_EQ(client.heard(), c.heard);
        EXPECT_EQ(phase.outcome(), c.atEnd);
    }
}

TEST_F(ModeStepCommandsTest, ADelayWithoutNestedCommandsFailsAndAnAnnouncementWithoutTokenHoldsNothing)
{
    RecordingClient bare;
    // Without nested commands there is nothing to hold the change for, so the command fails at
    // once.
    EXPECT_EQ(run(script({element("CCmdMACDelayModeChange", attribute("TimeoutMs", "0"))}), bare), 0);
    EXPECT_EQ(bare.heard(), "F");

    RecordingClient client;
    // A time-out of 0 would refuse an announced change, but this announcement has no token to
    // refuse, so only the nested result counts.
    started(script({delay(0, false, nestedCommands({waitMs(100)}))}), client);
    announce(2, 0, nullptr);
    awaitEnd(client);
    EXPECT_EQ(client.heard(), "S");
    // After its end the command holds nothing.
    Step late;
    // The command would have refused this with its time-out of 0. The step is confirmed instead,
    // since only the message held the token.
    announce(2, 0, &late);
    EXPECT_EQ(late.outcome(), "1/0");
}

TEST_F(ModeStepCommandsTest, APreparationRunsItsNestedCommandsForAMatchingAnnouncementBeforeTheChangeProceeds)
{
    {
        SCOPED_TRACE("NotSystemMode: any announcement outside Sewing");
        RecordingClient client;
        started(script({prepare(-1, "Sewing", true, nestedCommands({waitMs(200), probe(1)}))}), client);
        Step sewing;
        // Run mode 0 is Sewing, which the turned filter leaves out: the token is let go at once,
        // the probe has not run, and the command goes on waiting.
        announce(0, 3, &sewing);
        EXPECT_EQ(sewing.outcome(), "1/0");
        EXPECT_TRUE(CCmdTSTProbe::runs().empty());
        Step service;
        announce(2, 14, &service);
        // Ten ticks are half of the nested 200 ms, so the command still holds the token and the
        // change is not confirmed yet.
        step(10);
        EXPECT_EQ(service.outcome(), "0/0");
        awaitEnd(client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{1});
        EXPECT_EQ(service.outcome(), "1/0");
    }
    {
        SCOPED_TRACE("failing nested commands refuse the change");
        RecordingClient client;
        started(script({prepare(-1, "Service", false, nestedCommands({failing()}))}), client);
        Step service;
        // The nested command fails without waiting, so the script has ended by the time announce
        // returns and no awaitEnd is needed.
        announce(2, 0, &service);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(service.outcome(), "0/1");
    }
    {
        SCOPED_TRACE("its time-out during the nested run is ignored");
        RecordingClient client;
        // The limit covers only the wait for an announcement. Once the nested commands run they
        // get their full 300 ms, so the script ends after about 30 ticks and not after 10.
        started(script({prepare(100, "*", false, nestedCommands({waitMs(300)}))}), client);
        Step any;
        announce(1, 0, &any);
        const int ticks = awaitEnd(client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_GE(ticks, 29);
        EXPECT_EQ(any.outcome(), "1/0");
    }
    // No announcement is sent here. A time-out of 0 gives up at once, and one of 200 ms after 20
    // ticks.
    const struct {
        std::int32_t timeoutMs;
        const char* nested;
        int ticks;
    } failingCases[] = {{0, "yes", 0}, {200, "yes", 20}, {-1, "", 0}};
    for (const auto& c : failingCases) {
        SCOPED_TRACE(c.timeoutMs);
        RecordingClient client;
        const int ticks =
            run(script({prepare(c.timeoutMs, "Service", false, *c.nested ? nestedCommands({probe(2)}) : "")}), client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_GE(ticks, c.ticks);
        EXPECT_LE(ticks, c.ticks + 1);
    }
}

TEST_F(ModeStepCommandsTest, ALockHoldsModeChangesWhileItsNestedCommandsRunAndGivesTheLockBackOnce)
{
    // The double is built on the script thread because it answers on the thread that built it;
    // TearDown removes it there again.
    onScriptThread([&] { mac = std::make_unique<MachineControllerDouble>(MachineControllerDouble::Mode{0, 0}); });
    settle();
    {
        SCOPED_TRACE("plain: the nested commands' result");
        RecordingClient client;
        started(script({element("CCmdMACLockSystemMode", nestedCommands({waitMs(100), failing()}))}), client);
        // The nested wait is still running, so the lock message has arrived and its counterpart
        // has not.
        EXPECT_EQ(mac->locks, 1);
        awaitEnd(client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(mac->locks, 0);
    }
    {
        SCOPED_TRACE("back to the previous mode: the return's result");
        // Gives the double something to return to: 2, 14 becomes the current mode and 0, 0 the
        // previous one.
        onScriptThread([] { CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender().send(2, 14); });
        settle();
        RecordingClient client;
        // The nested failure is not passed on. The lock is lifted, the return to 0, 0 succeeds,
        // and that result is what the client hears.
        run(script({element("CCmdMACLockSystemMode", attribute("BackToPreviousMode", "1") + nestedCommands({failing()}))}),
            client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(mac->locks, 0);
        EXPECT_EQ(mac->current(), (MachineControllerDouble::Mode{0, 0}));
    }
    {
        SCOPED_TRACE("without nested commands: failed, no lock");
        const int before = mac->requests;
        RecordingClient client;
        run(script({element("CCmdMACLockSystemMode")}), client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(mac->locks, 0);
        EXPECT_EQ(mac->requests, before);
    }
    {
        SCOPED_TRACE("a script ended while the lock is on gives it back");
        RecordingClient client;
        CMDI::CCmdExecuter* executer = started(script({element("CCmdMACLockSystemMode", nestedCommands({waitMs(1000)}))}), client);
        EXPECT_EQ(mac->locks, 1);
        // The nested wait would last 1000 ms. Ending the script early has to lift the lock as
        // well, or the controller would refuse every later change.
        onScriptThread([&] { executer->terminate(); });
        settle();
        EXPECT_EQ(mac->locks, 0);
    }
}

TEST_F(ModeStepCommandsTest, AReturningLockFailsOnlyWhenTheReturnIsRefused)
{
    // Stands in for the controller's answer, since this test builds no double and nothing else
    // would reply to the return request.
    const auto refuse = [&](std::int32_t runMode, std::int32_t subMode) {
        onScriptThread([&] {
            CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetSender refusal;
            refusal.send(runMode, subMode);
        });
        settle();
    };
    RecordingClient client;
    // The nested command fails at once, so when started returns the command is already waiting for
    // the answer to its return.
    started(script({element("CCmdMACLockSystemMode", attribute("BackToPreviousMode", "1") + nestedCommands({failing()}))}), client);
    // Nobody answers the return; a refusal of another mode is not its answer.
    refuse(1, 0);
    EXPECT_EQ(client.heard(), "");
    // A return names no mode, so its refusal carries the two "no mode" values, just as the double
    // sends them. This is the refusal the command takes as its own.
    refuse(CMsgMACSystemModeChanged::kNoRunMode, CMsgMACSystemModeChanged::kNoSubMode);
    EXPECT_EQ(client.heard(), "F");
}

TEST_F(ModeStepCommandsTest, TheCalibrationStepStaysOpenForTheScriptAndFailsWithIt)
{
    const std::string waitCalibrate = element("CCmdMACWaitSystemDoCalibrate", attribute("PostCalibrate", "1"));
    {
        SCOPED_TRACE("the other step is ignored; the script's end confirms");
        Step calibration, postCalibration;
        RecordingClient client;
        // The executer is kept after the script's end, so the test can tell the end of the script
        // from the release of the token.
        CMDI::CCmdExecuter* executer = started(script({waitCalibrate, waitMs(100)}), client, false);
        calibrate(false, calibration);
        // The command waits for the post-calibration step only. It lets this token go unheld, so
        // the step is confirmed at once and the command keeps waiting.
        EXPECT_EQ(calibration.outcome(), "1/0");
        calibrate(true, postCalibration);
        awaitEnd(client);
        EXPECT_EQ(client.heard(), "S");
        // The script has finished, yet the step is still open: the token belongs to the executer
        // now, and only deleting that confirms the step.
        EXPECT_EQ(postCalibration.outcome(), "0/0");
        onScriptThread([&] { delete executer; });
        EXPECT_EQ(postCalibration.outcome(), "1/0");
    }
    {
        SCOPED_TRACE("a script failing afterwards fails the step");
        Step postCalibration;
        RecordingClient client;
        // The command that took the token has long succeeded when the script fails, so the token
        // must still be within reach to be failed. This executer deletes itself, which is why the
        // outcome can be read right after the end.
        started(script({waitCalibrate, waitMs(100), failing()}), client);
        calibrate(true, postCalibration);
        awaitEnd(client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(postCalibration.outcome(), "0/1");
    }
}
