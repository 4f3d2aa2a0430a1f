// The mode controller in the running system: the start-up mode, then mode requests from
// messages and the bus against a scripted drive, with locks, refusals, back requests, the
// start block, requests during a change, the sensor presser foot and termination.
#include "MachineTesting.h"

#include <functional>

#include "messaging/MSBI/RunModeMessages.h"
#include "parameters/PARI/CParameter.h"

using namespace machine_testing;

namespace {

using Mode = std::pair<std::int32_t, std::int32_t>;
using Entries = std::vector<std::string>;

std::string changed(std::int32_t runMode, std::int32_t subMode)
{
    return "changed " + std::to_string(runMode) + "," + std::to_string(subMode);
}
std::string notSet(std::int32_t runMode, std::int32_t subMode)
{
    return "notset " + std::to_string(runMode) + "," + std::to_string(subMode);
}
std::string prepare(std::int32_t runMode, std::int32_t subMode)
{
    return "prepare " + std::to_string(runMode) + "," + std::to_string(subMode);
}
// An accepted change into the mode: the preparation, then the announcement.
Entries switched(std::int32_t runMode, std::int32_t subMode)
{
    return {prepare(runMode, subMode), changed(runMode, subMode)};
}

class ModeControllerTest : public MachineSystemTest {
protected:
    void startMachine()
    {
        journal = &makeOn<ModeJournal>(tst);
        requests = &makeOn<ModeRequests>(tst);
        ums = worker("UMS");
        drive = &makeOn<ScriptedDrive>(ums);
        holder = &makeOn<TokenHolder>(ums);
        start();
        // The first mode is announced; nothing more.
        ASSERT_EQ(journal->waitForMore(0, 1), Entries{changed(0, 0)});
        mac.flush();
    }

    // Runs the action on the requests' thread and waits for that many new journal entries.
    Entries answers(const std::function<void(ModeRequests&)>& action, std::size_t count)
    {
        const std::size_t from = journal->size();
        tst.run([&] { action(*requests); });
        return journal->waitForMore(from, count);
    }
    // A request for the current mode, answered at once: whatever the controller was still to
    // answer comes before it.
    Entries quiet(Mode current)
    {
        return answers([&](ModeRequests& r) { r.change.send(current.first, current.second); }, 1);
    }
    // Announces parameter 248 as the sensor foot's package does, once the controller has
    // taken its mode (else the rule of the mode's entry and that of the report could both ask
    // for the change, and the second be refused as one during a change).
    void announceFoot(bool installed)
    {
        mac.flush();
        tst.run([&] {
            requests->parameters.send(MMU::CRcPtr<PARI::CParameter>(
                new PARI::CParameter(MAC::CModeController::kPresserFootInstalled, new PARI::CVariant(installed))));
        });
    }
    bool warned(const std::string& text) { return lines.waitFor("MAC", text); }

    ModeJournal* journal = nullptr;
    ModeRequests* requests = nullptr;
    ScriptedDrive* drive = nullptr;
    TokenHolder* holder = nullptr;
    Worker ums{};
};

auto request(std::int32_t runMode, std::int32_t subMode)
{
    return [=](ModeRequests& r) { r.change.send(runMode, subMode); };
}
auto toPrevious()
{
    return [](ModeRequests& r) { r.previous.send(); };
}

}  // namespace

TEST_F(ModeControllerTest, TheMachineEntersSewingAsItsFirstModeWithoutStartBlock)
{
    startMachine();
    EXPECT_EQ(currentMode(), (Mode{0, 0}));
    EXPECT_TRUE(hasLine("SYM", "Modemaster in this session is: MAC"));
    EXPECT_TRUE(hasLine("MAC", "Switching to mode 'Sewing'"));
    EXPECT_FALSE(hasLine("SYM", "!!!!! No Modemaster set !!!!!"));
    // The first change needs no start block: the motor cannot have run yet.
    EXPECT_EQ(drive->disables.load(), 0);
    EXPECT_EQ(quiet({0, 0}), Entries{changed(0, 0)});
}

TEST_F(ModeControllerTest, RequestsAreJudgedByTheCurrentModeTheLocksAndTheDrive)
{
    startMachine();
    // The mode that is set: announced again, nothing switched, no start block.
    EXPECT_EQ(answers(request(0, 0), 1), Entries{changed(0, 0)});
    EXPECT_EQ(drive->disables.load(), 0);

    // Two locks need two unlocks.
    EXPECT_EQ(answers(
                  [](ModeRequests& r) {
                      r.lock.send(true);
                      r.lock.send(true);
                      r.change.send(3, 0);
                  },
                  1),
              Entries{notSet(3, 0)});
    EXPECT_TRUE(warned("Changing Runmode to Setup is not allowed - pending CMsgAllowChangeRunMode(false)"));
    EXPECT_EQ(answers(
                  [](ModeRequests& r) {
                      r.lock.send(false);
                      r.change.send(3, 0);
                  },
                  1),
              Entries{notSet(3, 0)});
    EXPECT_EQ(answers(
                  [](ModeRequests& r) {
                      r.lock.send(false);
                      r.change.send(3, 0);
                  },
                  2),
              switched(3, 0));
    EXPECT_EQ(drive->disables.load(), 1);
    EXPECT_EQ(currentMode(), (Mode{3, 0}));

    // While the motor runs the drive refuses the start block: the mode stays.
    drive->running = true;
    EXPECT_EQ(answers(request(2, 1), 1), Entries{notSet(2, 1)});
    EXPECT_TRUE(warned("Can't switch mode (main motor is running)"));
    EXPECT_EQ(quiet({3, 0}), Entries{changed(3, 0)});
    drive->running = false;
    // The refused change left the mode it started from on top of the stack.
    EXPECT_EQ(answers(toPrevious(), 2), switched(3, 0));
}

TEST_F(ModeControllerTest, BackRequestsReturnToThePreviousModeOrToThePreviousRunMode)
{
    startMachine();
    EXPECT_EQ(answers(request(2, 1), 2), switched(2, 1));
    EXPECT_EQ(answers(request(2, 14), 2), switched(2, 14));
    // Back to Service::Idle.
    EXPECT_EQ(answers(toPrevious(), 2), switched(2, 1));
    EXPECT_EQ(answers(request(2, 14), 2), switched(2, 14));
    // The previous run mode skips Service::Idle on its way to Sewing.
    const std::size_t from = journal->size();
    sendOnBus(new MSBI::CMsgEnterPreviousRunMode);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(0, 0));

    // The stack is empty now: the previous mode is refused, the previous run mode is silent.
    EXPECT_EQ(answers(toPrevious(), 1), Entries{notSet(9, 170)});
    EXPECT_TRUE(warned("Can't switch to previous mode (we are still in the first mode yet)"));
    sendOnBus(new MSBI::CMsgEnterPreviousRunMode);
    EXPECT_EQ(quiet({0, 0}), Entries{changed(0, 0)});

    // A back request while locked names no mode.
    EXPECT_EQ(answers(
                  [](ModeRequests& r) {
                      r.lock.send(true);
                      r.previous.send();
                  },
                  1),
              Entries{notSet(9, 170)});
    EXPECT_TRUE(warned("Changing Runmode to previous Mode is not allowed - pending CMsgAllowChangeRunMode(false)"));
    // Unlock and go back in one message: the stack is empty, so the refusal of an empty stack.
    EXPECT_EQ(answers([](ModeRequests& r) { r.unlockAndPrevious.send(); }, 1), Entries{notSet(9, 170)});
    EXPECT_EQ(answers(request(3, 0), 2), switched(3, 0));
}

TEST_F(ModeControllerTest, StitchRegulatorWithoutSubModeTakesTheLastStitchRegulatorSubMode)
{
    startMachine();
    EXPECT_EQ(answers(request(6, 0), 2), switched(6, 0));
    EXPECT_EQ(answers(request(6, 5), 2), switched(6, 5));
    EXPECT_EQ(answers(request(0, 0), 2), switched(0, 0));
    EXPECT_EQ(answers(request(6, 0), 2), switched(6, 5));
    EXPECT_EQ(MAC::CModeController::getLastStitchRegulatorSubMode(), 5);
}

TEST_F(ModeControllerTest, KmtSewingIsTheLastStitchRegulatorSubModeToo)
{
    startMachine();
    EXPECT_EQ(answers(request(6, 6), 2), switched(6, 6));
    EXPECT_EQ(answers(request(0, 0), 2), switched(0, 0));
    EXPECT_EQ(answers(request(6, 0), 2), switched(6, 6));
    EXPECT_EQ(MAC::CModeController::getLastStitchRegulatorSubMode(), 6);
}

TEST_F(ModeControllerTest, ABackRequestRefusedWhileTheMotorRunsKeepsTheModeItWouldHaveTaken)
{
    startMachine();
    EXPECT_EQ(answers(request(2, 1), 2), switched(2, 1));
    EXPECT_EQ(answers(request(3, 0), 2), switched(3, 0));
    drive->running = true;
    EXPECT_EQ(answers(toPrevious(), 1), Entries{notSet(2, 1)});
    EXPECT_EQ(quiet({3, 0}), Entries{changed(3, 0)});
    drive->running = false;
    // The stack is whole: back to Service::Idle, then to Sewing.
    EXPECT_EQ(answers(toPrevious(), 2), switched(2, 1));
    EXPECT_EQ(answers(toPrevious(), 2), switched(0, 0));
}

TEST_F(ModeControllerTest, TheSensorPresserFootAlsoTakesTheMachineOutOfEmbroidery)
{
    startMachine();
    EXPECT_EQ(answers(request(1, 0), 2), switched(1, 0));
    const std::size_t from = journal->size();
    announceFoot(true);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(6, 6));
    // From Service the foot changes nothing.
    EXPECT_EQ(answers(request(2, 1), 2), switched(2, 1));
    announceFoot(false);
    announceFoot(true);
    EXPECT_EQ(quiet({2, 1}), Entries{changed(2, 1)});
}

TEST_F(ModeControllerTest, TheSensorPresserFootTakesTheMachineIntoAndOutOfStitchRegulatedSewing)
{
    startMachine();
    std::size_t from = journal->size();
    announceFoot(true);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(6, 6));
    from = journal->size();
    announceFoot(false);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(0, 0));
    // Locked, the foot changes nothing (and even the mode that is set is refused).
    tst.run([&] { requests->lock.send(true); });
    announceFoot(true);
    EXPECT_EQ(quiet({0, 0}), Entries{notSet(0, 0)});
    EXPECT_EQ(currentMode(), (Mode{0, 0}));
}

// The stitch regulator without a sub-mode chosen yet has no run control: with the sensor foot
// installed the controller takes it on into stitch-regulated sewing, as it does from Sewing.
TEST_F(ModeControllerTest, WithTheSensorFootTheStitchRegulatorWithoutSubModeGoesOnIntoKmtSewing)
{
    startMachine();
    std::size_t from = journal->size();
    announceFoot(true);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(6, 6));
    EXPECT_EQ(answers(request(2, 1), 2), switched(2, 1));
    MAC::CModeController::resetLastStitchRegulatorSubMode();
    Entries expected = switched(6, 0);
    for (const std::string& entry : switched(6, 6)) expected.push_back(entry);
    EXPECT_EQ(answers(request(6, 0), 4), expected);
    // The foot taken off, the stitch regulator goes on into Sewing.
    from = journal->size();
    announceFoot(false);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(0, 0));
}

// With the sensor foot reported absent the stitch regulator without sub-mode is Sewing at once:
// the machine does not enter the stitch regulator only for the foot rule to take it out again.
TEST_F(ModeControllerTest, WithoutTheSensorFootTheStitchRegulatorWithoutSubModeIsSewing)
{
    startMachine();
    EXPECT_EQ(answers(request(6, 6), 2), switched(6, 6));
    std::size_t from = journal->size();
    announceFoot(false);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(0, 0));
    EXPECT_EQ(answers(request(3, 160), 2), switched(3, 160));
    EXPECT_EQ(answers(request(6, 0), 2), switched(0, 0));
    EXPECT_EQ(quiet({0, 0}), Entries{changed(0, 0)}) << "nothing more";
    // A stitch-regulator sub-mode asked for by name is still entered, and plugged in again the
    // way back is the last sub-mode again.
    EXPECT_EQ(answers(request(6, 5), 4), [] {
        Entries expected = switched(6, 5);
        for (const std::string& entry : switched(0, 0)) expected.push_back(entry);
        return expected;
    }());
    from = journal->size();
    announceFoot(true);
    EXPECT_EQ(journal->waitForMore(from, 2), switched(6, 6));
    EXPECT_EQ(answers(request(3, 160), 2), switched(3, 160));
    EXPECT_EQ(answers(request(6, 0), 2), switched(6, 6));
}

TEST_F(ModeControllerTest, ModeNumbersWithoutModeAreRefusedBeforeAnyLookUp)
{
    startMachine();
    const Mode refused[] = {{7, 0}, {99, 0}, {-1, 0}, {9, 170}, {0, 170}, {2, -1}, {8, 1000}};
    for (const Mode& mode : refused) {
        SCOPED_TRACE(std::to_string(mode.first) + "," + std::to_string(mode.second));
        EXPECT_EQ(answers(request(mode.first, mode.second), 1), Entries{notSet(mode.first, mode.second)});
    }
    EXPECT_EQ(countLines("MAC", "Mode change to run mode "), 7);
    // The bus road is checked the same way; Serger (8) is a mode the system can enter.
    std::size_t from = journal->size();
    sendOnBus(new MSBI::CMsgEnterServiceMode(170));
    EXPECT_EQ(journal->waitForMore(from, 1), Entries{notSet(2, 170)});
    EXPECT_EQ(answers(request(8, 169), 2), switched(8, 169));
    // A start-up mode without mode would leave the machine in none: Sewing is taken instead.
    from = journal->size();
    mac.run([&] { machine->getModeController()->requestInitialMode(7, 0); });
    EXPECT_EQ(journal->waitForMore(from, 3), (Entries{notSet(7, 0), prepare(0, 0), changed(0, 0)}));
}

TEST_F(ModeControllerTest, ASecondRequestDuringAChangeIsRefusedWithTheWordsOfItsStep)
{
    startMachine();
    // The drive keeps its answer: the change waits for the start block.
    drive->hold = true;
    tst.run([&] { requests->change.send(2, 1); });
    ASSERT_TRUE(eventually([&] { return drive->disables.load() == 1; }));
    EXPECT_EQ(answers(request(3, 0), 1), Entries{notSet(3, 0)});
    EXPECT_TRUE(warned("Mode Change to Setup is not possible while a mode-change is in progress"));
    EXPECT_EQ(answers(toPrevious(), 1), Entries{notSet(9, 170)});
    EXPECT_TRUE(warned("Mode Change to previous mode is not possible while a mode-change is in progress"));
    std::size_t from = journal->size();
    sendOnBus(new MSBI::CMsgEnterPreviousRunMode);
    EXPECT_EQ(journal->waitForMore(from, 1), Entries{notSet(9, 170)});
    EXPECT_TRUE(warned("Mode Change to previous run mode is not possible while a mode-change is in progress"));

    // The drive answers; a package keeps the preparation's token: the system manager switches.
    holder->holdPrepare = true;
    from = journal->size();
    ums.run([&] { drive->answer(0); });
    EXPECT_EQ(journal->waitForMore(from, 1), Entries{prepare(2, 1)});
    EXPECT_EQ(answers(request(3, 0), 1), Entries{notSet(3, 0)});
    EXPECT_EQ(answers(toPrevious(), 1), Entries{notSet(9, 170)});
    EXPECT_TRUE(warned("Change Mode to previous Mode is not possible while a mode-change is in progress"));
    from = journal->size();
    sendOnBus(new MSBI::CMsgEnterPreviousRunMode);
    EXPECT_EQ(journal->waitForMore(from, 1), Entries{notSet(9, 170)});
    EXPECT_TRUE(warned("Change Mode to previous RunMode is not possible while a mode-change is in progress"));
    from = journal->size();
    ums.run([&] { holder->release(); });
    EXPECT_EQ(journal->waitForMore(from, 1), Entries{changed(2, 1)});
}

// Decisions: an unlock without a lock leaves the count at 0; a drive answer of another party's
// block, or with a State the drive never sends, is not this controller's answer.
TEST_F(ModeControllerTest, UnexpectedUnlocksAndDriveAnswersLeaveTheControllerInStep)
{
    startMachine();
    tst.run([&] {
        requests->lock.send(false);
        requests->lock.send(true);
    });
    EXPECT_EQ(answers(request(3, 0), 1), Entries{notSet(3, 0)});
    EXPECT_TRUE(warned("Unlocking mode changes without a pending lock is ignored"));
    tst.run([&] { requests->lock.send(false); });

    drive->hold = true;
    tst.run([&] { requests->change.send(3, 0); });
    ASSERT_TRUE(eventually([&] { return drive->disables.load() == 1; }));
    ums.run([&] {
        drive->answer(5);
        UMSI::CMsgUMSDisableStartResult::CMsgUMSDisableStartResultSender other;
        other.send(1, 0);
    });
    EXPECT_TRUE(warned("CMsgUMSDisableStartResult with the unknown State 5 is ignored"));
    // Still waiting for the drive.
    EXPECT_EQ(answers(request(2, 1), 1), Entries{notSet(2, 1)});
    const std::size_t from = journal->size();
    ums.run([&] { drive->answer(0); });
    EXPECT_EQ(journal->waitForMore(from, 2), switched(3, 0));
}

TEST_F(ModeControllerTest, TheBusRequestsReachTheModeController)
{
    startMachine();
    std::size_t from = journal->size();
    sendOnBus(new MSBI::CMsgEnterServiceMode(7));
    EXPECT_EQ(journal->waitForMore(from, 2), switched(2, 7));
    from = journal->size();
    sendOnBus(new MSBI::CMsgEnterSetupMode(0));
    EXPECT_EQ(journal->waitForMore(from, 2), switched(3, 0));
    from = journal->size();
    sendOnBus(new MSBI::CMsgEnterProductionTestMode(4));
    EXPECT_EQ(journal->waitForMore(from, 2), switched(4, 4));
    from = journal->size();
    sendOnBus(new MSBI::CMsgEnterStitchRegulatorMode(6));
    EXPECT_EQ(journal->waitForMore(from, 2), switched(6, 6));
    from = journal->size();
    sendOnBus(new MSBI::CMsgAllowChangeRunMode(false));
    sendOnBus(new MSBI::CMsgEnterServiceMode(1));
    EXPECT_EQ(journal->waitForMore(from, 1), Entries{notSet(2, 1)});
    from = journal->size();
    sendOnBus(new MSBI::CMsgAllowChangeRunMode(true));
    sendOnBus(new MSBI::CMsgEnterServiceMode(1));
    EXPECT_EQ(journal->waitForMore(from, 2), switched(2, 1));
}

TEST_F(ModeControllerTest, TerminationWaitsForTheStandingMotorAndThenEndsTheSystem)
{
    startMachine();
    drive->running = true;
    sendOnBus(new MSBI::CMsgTerminateSystem);
    EXPECT_TRUE(warned("Can't terminate (main motor is running)"));
    EXPECT_EQ(quiet({0, 0}), Entries{changed(0, 0)});
    EXPECT_FALSE(ended());

    drive->running = false;
    sendOnBus(new MSBI::CMsgTerminateSystem);
    ASSERT_TRUE(lines.waitFor("SYM", "**** Prepare Terminate *****"));
    // Requests are dropped from now on.
    tst.run([&] { requests->change.send(2, 1); });
    ASSERT_TRUE(eventually([&] {
        step(10);
        return ended();
    }));
    EXPECT_EQ(journal->waitForMore(0, 0).back(), changed(0, 0));
    EXPECT_TRUE(hasLine("SYM", "*********** Bye ************"));
}
