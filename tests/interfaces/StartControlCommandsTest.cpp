// The start-control commands against a stand-in drive: confirming and delaying a start,
// disabling it for a session, waiting for the disable, and locking the drive while a nested
// command runs; every failure and time-out leaves no party behind and no lock in force.
#include "DriveCommandTesting.h"

#include <string>
#include <vector>

#include "interfaces/UMSI/StartControlCommands.h"

using namespace drive_testing;

namespace {

// Adds the drive's request to the shared fixture. The helpers below build command texts, and the
// tests compare two sides: what the script's client hears and what the drive hears.
class StartControlCommandsTest : public DriveCommandTest {
protected:
    // The drive asks for a start and settles; what it heard back.
    std::vector<std::string> requestStart()
    {
        // The drive answers through the same journal that records disables, so taking it here also
        // removes whatever an earlier step left unread.
        fromDrive([](DriveDouble& d) { d.requestStart(); });
        return heard.take();
    }
};

std::string timeoutMs(std::int32_t ms)
{
    return attribute("TimeoutMs", std::to_string(ms));
}

std::string wait(std::int32_t ms)
{
    return element("CCmdWait", timeoutMs(ms));
}

std::string beforeStart(std::int32_t ms, const std::string& nested = "")
{
    // Without a nested command the attribute is left out altogether, not written empty, so the
    // command runs as one that was given none. The two helpers below that take a nested command do
    // the same.
    return element("CCmdUMSBeforeStart", timeoutMs(ms) + (nested.empty() ? "" : asAttribute("CommandBeforeStart", nested)));
}

std::string delayStart(std::int32_t ms, const std::string& nested)
{
    return element("CCmdUMSDelayStart", timeoutMs(ms) + (nested.empty() ? "" : asAttribute("Commands", nested)));
}

std::string disableStart(bool disable)
{
    return element("CCmdUMSDisableStart", attribute("Disable", disable ? "1" : "0"));
}

std::string lockDrive(std::int32_t ms, const std::string& nested)
{
    return element("CCmdUMSLockDrive", timeoutMs(ms) + (nested.empty() ? "" : asAttribute("NestedCommands", nested)));
}

}  // namespace

TEST_F(StartControlCommandsTest, BeforeStartConfirmsTheNextStart)
{
    {
        SCOPED_TRACE("no nested command: ends at the request, which gets Ok");
        RecordingClient client;
        // begin() returns while the command still waits, which allows the test to let the drive
        // ask afterwards. The command is then the only party, so its confirmation alone decides
        // the request.
        begin(script({beforeStart(1000)}), client);
        EXPECT_EQ(client.heard(), "");
        EXPECT_EQ(requestStart(), std::vector<std::string>{"Ok"});
        EXPECT_EQ(client.heard(), "S");
    }
    {
        SCOPED_TRACE("a nested command that fails: Failed");
        RecordingClient client;
        begin(script({beforeStart(1000, element("CCmdFail"))}), client);
        EXPECT_EQ(requestStart(), std::vector<std::string>{"Failed"});
        EXPECT_EQ(client.heard(), "F");
    }
    {
        SCOPED_TRACE("a nested command that succeeds: Ok after it");
        RecordingClient client;
        begin(script({beforeStart(1000, wait(50))}), client);
        // The request starts the nested wait of 50 ms; until that ends the party has not answered,
        // so the drive has heard neither Ok nor Failed.
        EXPECT_TRUE(requestStart().empty()) << "held while the wait runs";
        finish(client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(heard.take(), std::vector<std::string>{"Ok"});
    }
    {
        SCOPED_TRACE("TimeoutMs 0 fails at once, and takes no part");
        RecordingClient client;
        begin(script({beforeStart(0)}), client);
        EXPECT_EQ(client.heard(), "F");
        // The Ok comes at once because nobody is connected: the failed command did not stay behind
        // as a party that would hold this request.
        EXPECT_EQ(requestStart(), std::vector<std::string>{"Ok"});
    }
    {
        SCOPED_TRACE("no request within the limit: fails and leaves");
        RecordingClient client;
        begin(script({beforeStart(100)}), client);
        // The limit of 100 ms makes 10 ticks of 10 ms, with one more tolerated.
        const int ticks = finish(client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_GE(ticks, 10);
        EXPECT_LE(ticks, 11);
        EXPECT_TRUE(heard.take().empty()) << "no stale Failed for a request never made";
        EXPECT_EQ(requestStart(), std::vector<std::string>{"Ok"});
    }
    {
        SCOPED_TRACE("the time-out stops a nested command that holds the start");
        RecordingClient client;
        // The limit also covers the nested commands: after 100 ms the sequence is still in its
        // wait of 500 ms, and the request it holds is denied.
        begin(script({beforeStart(100, sequence({wait(500), probe(7)}))}), client);
        EXPECT_TRUE(requestStart().empty());
        finish(client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(heard.take(), std::vector<std::string>{"Failed"});
        // Steps another 500 ms, past the point where the wait would have ended and the probe would
        // have run. An empty list therefore shows that the sequence was stopped, not merely late.
        for (int i = 0; i < 50; ++i) step();
        EXPECT_TRUE(CCmdTSTProbe::runs().empty()) << "the nested command was terminated";
    }
}

TEST_F(StartControlCommandsTest, DelayStartHoldsAStartUntilItsCommandsEnd)
{
    {
        SCOPED_TRACE("a request while the nested command runs gets Ok only after it");
        RecordingClient client;
        // Unlike the command before a start, this one runs its nested commands right away, without
        // waiting for a request. The two ticks let the wait get under way before the drive asks.
        begin(script({delayStart(1000, wait(100))}), client);
        for (int i = 0; i < 2; ++i) step();
        EXPECT_TRUE(requestStart().empty());
        finish(client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(heard.take(), std::vector<std::string>{"Ok"});
    }
    {
        SCOPED_TRACE("no request meanwhile: no Ok without a request");
        RecordingClient client;
        begin(script({delayStart(1000, wait(30))}), client);
        finish(client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_TRUE(heard.take().empty());
    }
    {
        SCOPED_TRACE("TimeoutMs 0: a request is denied at once, and the next start is not held");
        RecordingClient client;
        // The limit counts from the request, not from the start of the command. With 0 it is still
        // connected when the drive asks, since otherwise the first request would get Ok. Denying
        // it ends the command, so the second request finds no party.
        begin(script({delayStart(0, sequence({wait(500), probe(8)}))}), client);
        EXPECT_EQ(requestStart(), std::vector<std::string>{"Failed"});
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(requestStart(), std::vector<std::string>{"Ok"});
        // 600 ms are more than the nested wait of 500, so the probe would have run by now had the
        // sequence gone on.
        for (int i = 0; i < 60; ++i) step();
        EXPECT_TRUE(CCmdTSTProbe::runs().empty());
    }
    {
        SCOPED_TRACE("held longer than TimeoutMs: denied");
        RecordingClient client;
        begin(script({delayStart(50, wait(1000))}), client);
        EXPECT_TRUE(requestStart().empty());
        const int ticks = finish(client);
        EXPECT_EQ(client.heard(), "F");
        // 50 ms are 5 ticks, with one more tolerated; the nested wait alone would have taken 100.
        EXPECT_LE(ticks, 6);
        EXPECT_EQ(heard.take(), std::vector<std::string>{"Failed"});
    }
    {
        SCOPED_TRACE("no nested command: at once");
        RecordingClient client;
        begin(script({delayStart(100, "")}), client);
        EXPECT_EQ(client.heard(), "S");
    }
}

TEST_F(StartControlCommandsTest, TheSessionDisablesAsOnePartyAndClearsWhenItEnds)
{
    const std::string checkEnabled = element("CCmdUMSCheckDriveDisable", timeoutMs(0) + attribute("Set", "0"));
    const std::string checkDisabled = element("CCmdUMSCheckDriveDisable", timeoutMs(0) + attribute("Set", "1"));
    RecordingClient client;
    // The executer is kept, so the session does not end with its script. The two disables come
    // from one party and are both passed on, yet the single clear ends them, and the last check
    // finds the start enabled within the same session.
    CMDI::CCmdExecuter* executer =
        runKept(script({disableStart(true), disableStart(true), checkDisabled, disableStart(false), checkEnabled}), client);
    settleAll();
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 1", "disable 0"}));
    EXPECT_FALSE(UMSI::CMsgUMSDisableStart::isStartDisabled());
    onScriptThread([&] { executer->terminate(); });
    settleAll();

    {
        SCOPED_TRACE("a session that ends disabled clears its disable");
        RecordingClient left;
        // This executer is not kept, so its session ends after the script. The disable 0 in the
        // journal comes from that end, as the script contains no clear.
        run(script({disableStart(true)}), left);
        settleAll();
        EXPECT_EQ(left.heard(), "S");
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
        EXPECT_FALSE(UMSI::CMsgUMSDisableStart::isStartDisabled());
    }
    {
        SCOPED_TRACE("a drive that had been started: fails, the disable stays for the session");
        drive->setStarted(true);
        RecordingClient started;
        // The script stops at the disable, which fails because the drive answers that it had been
        // started; the check after it does not run.
        begin(script({disableStart(true), checkDisabled}), started);
        EXPECT_EQ(started.heard(), "F");
        drive->setStarted(false);
    }
    {
        SCOPED_TRACE("no drive answers: fails after its limit");
        settleAll();
        // Discards what the block before left in the journal, namely its disable and the clear at
        // the end of its session.
        heard.take();
        drive->setAnswering(false);
        RecordingClient silent;
        begin(script({disableStart(true)}), silent);
        const int ticks = finish(silent);
        EXPECT_EQ(silent.heard(), "F");
        // The command has no TimeoutMs of its own here; the wait for an answer is limited by the
        // constant, converted to ticks of 10 ms.
        EXPECT_GE(ticks, UMSI::kDriveAnswerMs / 10);
        EXPECT_LE(ticks, UMSI::kDriveAnswerMs / 10 + 1);
        drive->setAnswering(true);
        settleAll();
        // Failing does not keep the disable in force: once the session is over, its party has left
        // the set.
        EXPECT_FALSE(UMSI::CMsgUMSDisableStart::isStartDisabled());
    }
}

TEST_F(StartControlCommandsTest, TheCheckOfTheDisableWaits)
{
    RecordingClient client;
    // The check starts while the start is enabled, so it has to wait; a disable from another
    // session must then end it well within the 500 ms.
    begin(script({element("CCmdUMSCheckDriveDisable", timeoutMs(500) + attribute("Set", "1"))}), client);
    EXPECT_EQ(client.heard(), "");
    RecordingClient other;
    // Kept, so that the disable stays in force until terminate() ends the session below.
    CMDI::CCmdExecuter* executer = runKept(script({disableStart(true)}), other);
    settleAll();
    EXPECT_EQ(client.heard(), "S");
    onScriptThread([&] { executer->terminate(); });
    settleAll();
    RecordingClient enabled;
    // The clear at the end of the other session has been handled, so the check succeeds without a
    // single tick.
    EXPECT_EQ(run(script({element("CCmdUMSCheckDriveDisable", timeoutMs(0) + attribute("Set", "0"))}), enabled), 0);
    EXPECT_EQ(enabled.heard(), "S") << "after the last party cleared";
}

TEST_F(StartControlCommandsTest, LockDriveRunsItsCommandsWhileTheDriveStands)
{
    {
        SCOPED_TRACE("a drive never started: the nested command runs right after the answer");
        RecordingClient client;
        begin(script({lockDrive(500, probe(1))}), client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{1});
        // The lock shows itself to the drive as a pair: a disable before the nested command and a
        // clear after it. The blocks below expect the same pair however the command ends, and a
        // missing second entry would mean a start left disabled.
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
        EXPECT_FALSE(UMSI::CMsgUMSDisableStart::isStartDisabled());
    }
    {
        SCOPED_TRACE("TimeoutMs limits the wait for the drive, not the nested command, nor does the answer's limit");
        for (const std::int32_t limit : {100, -1}) {
            RecordingClient client;
            // The nested wait is chosen longer than both limits, the 100 ms and the drive's answer
            // time. If either one still ran during the nested command, the lock would fail.
            begin(script({lockDrive(limit, wait(UMSI::kDriveAnswerMs + 200))}), client);
            // The higher number of ticks gives the long nested wait room to end.
            const int ticks = finish(client, 300);
            EXPECT_EQ(client.heard(), "S") << limit;
            // The extra 200 ms are 20 ticks, and one less is tolerated because the wait has
            // already begun when the counting starts.
            EXPECT_GE(ticks, UMSI::kDriveAnswerMs / 10 + 19);
            EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
        }
    }
    // Forgets the probe run of the first block, so that the values compared below begin with this
    // part. From here on the drive counts as started, and its reported state decides whether the
    // nested command may run.
    CCmdTSTProbe::clear();
    drive->setStarted(true);
    {
        SCOPED_TRACE("a running drive: waits for it to stand");
        fromDrive([](DriveDouble& d) { d.driveState(1); });
        RecordingClient client;
        begin(script({lockDrive(500, probe(2))}), client);
        // 100 ms of the 500 pass with the drive running: the start must already be disabled, while
        // the nested command is still held back.
        for (int i = 0; i < 10; ++i) step();
        EXPECT_TRUE(CCmdTSTProbe::runs().empty());
        EXPECT_TRUE(UMSI::CMsgUMSDisableStart::isStartDisabled());
        fromDrive([](DriveDouble& d) { d.driveState(0); });
        // The report of state 0 is enough to let the probe run and the lock clear, without a
        // further tick.
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{2});
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
    }
    {
        SCOPED_TRACE("once the drive stands, TimeoutMs no longer limits the nested command");
        fromDrive([](DriveDouble& d) { d.driveState(1); });
        RecordingClient client;
        begin(script({lockDrive(300, wait(600))}), client);
        // Uses up 100 ms of the 300 before the drive stands. The nested 600 ms then go far beyond
        // what is left, so a limit still running would end the command early.
        for (int i = 0; i < 10; ++i) step();
        fromDrive([](DriveDouble& d) { d.driveState(0); });
        const int ticks = finish(client, 200);
        EXPECT_EQ(client.heard(), "S");
        // The nested wait begins only with the report that the drive stands, so its whole 60 ticks
        // follow, with one less tolerated.
        EXPECT_GE(ticks, 59);
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
        EXPECT_FALSE(UMSI::CMsgUMSDisableStart::isStartDisabled());
    }
    {
        SCOPED_TRACE("a drive that does not stand within 500 ms: fails, the start is enabled again");
        fromDrive([](DriveDouble& d) { d.driveState(1); });
        RecordingClient client;
        begin(script({lockDrive(500, probe(3))}), client);
        const int ticks = finish(client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_GE(ticks, 49);
        EXPECT_LE(ticks, 51);
        // Only the probe from the block with the running drive is listed; 3 is missing because the
        // nested command did not start before the limit ran out.
        EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{2});
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
        EXPECT_FALSE(UMSI::CMsgUMSDisableStart::isStartDisabled());
    }
    {
        SCOPED_TRACE("TimeoutMs 0 with the drive started: fails and clears at once");
        RecordingClient client;
        // The drive still counts as started and last reported running. With no time to wait for it
        // to stand, the command ends within begin().
        begin(script({lockDrive(0, probe(4))}), client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
    }
    {
        SCOPED_TRACE("a failing nested command fails the lock, which clears");
        // With the drive no longer started, the lock goes straight on to the nested command, so
        // the failure heard is that command's and not a time-out.
        drive->setStarted(false);
        RecordingClient client;
        begin(script({lockDrive(500, element("CCmdFail"))}), client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
    }
    {
        SCOPED_TRACE("no drive answers: fails after the answer limit and clears");
        drive->setAnswering(false);
        RecordingClient client;
        // A TimeoutMs of -1 removes the limit for standing but not the one for the answer, so the
        // command still ends when the drive is silent.
        begin(script({lockDrive(-1, probe(5))}), client);
        const int ticks = finish(client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_LE(ticks, UMSI::kDriveAnswerMs / 10 + 1);
        // The clear is sent although the disable was not answered, so a silent drive does not
        // leave the lock in force.
        EXPECT_EQ(heard.take(), (std::vector<std::string>{"disable 1", "disable 0"}));
        drive->setAnswering(true);
    }
}
