#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "system/SystemManagerTesting.h"
#include "system/SYM/IAbortInfo.h"
#include "system/VER/CVersionInfo.h"

using namespace sym_testing;
using Names = std::vector<std::string>;

namespace {

const Names kSix = {"A", "B", "C", "D", "E", "F"};
const Names kSixReversed = {"F", "E", "D", "C", "B", "A"};

// Each expected text, in order, is the beginning of a later line than the one before.
void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    auto at = lines.begin();
    for (const std::string& text : expected) {
        at = std::find_if(at, lines.end(), [&](const std::string& line) { return line.rfind(text, 0) == 0; });
        ASSERT_NE(at, lines.end()) << "missing or out of order: " << text;
        ++at;
    }
}

int countStartingWith(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(text, 0) == 0; }));
}

// "<manager><step>" for each manager, in the given order.
std::vector<std::string> stepLines(const Names& names, const std::string& step)
{
    std::vector<std::string> lines;
    for (const std::string& name : names) lines.push_back(name + step);
    return lines;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::int64_t msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace

class CSystemMGRTest : public Harness {};

TEST_F(CSystemMGRTest, SixManagersGoThroughEveryPhaseInOrderAndTerminateInReverse)
{
    TestModeMaster master;
    add("A");
    add("B", Behaviour().delayingInitialize(2000ms));
    add("C");
    add("D", Behaviour().modeMasterFromPostCalibrate(&master));
    add("E");
    add("F");
    start();
    ASSERT_TRUE(master.waitForModesSet(1));
    EXPECT_EQ(master.modesSet()[0], std::make_pair(0, 0));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());

    for (const char* step : {"doCreateSubSystem", "doResolveRelations", "doReadConfiguration", "doInitialize", "doCalibrate",
                             "doPostCalibrate", "onRunModeEntered(0,0)"}) {
        EXPECT_EQ(journal.order(step), kSix) << step;
    }
    // The start step goes to all runners at once.
    Names started = journal.order("doStart");
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, kSix);
    for (const char* step : {"doDeactivate", "doPrepareTerminate", "doTerminate"}) EXPECT_EQ(journal.order(step), kSixReversed) << step;
    EXPECT_EQ(journal.count("onSystemInitialized"), 6);
    EXPECT_EQ(journal.count("onSystemCalibrated"), 12);  // after calibrate and again after post-calibrate

    // B held its initialise step for two seconds from another thread; nothing timed out.
    EXPECT_GE(msBetween(journal.find("B", "doInitialize")->when, journal.find("C", "doInitialize")->when), 1990);

    // Every step of a manager ran on that manager's own thread.
    std::set<std::uint32_t> threads;
    for (const std::string& name : kSix) {
        std::set<std::uint32_t> own;
        for (const Journal::Entry& e : journal.entries()) {
            if (e.manager == name) own.insert(e.thread);
        }
        EXPECT_EQ(own.size(), 1u) << name;
        threads.insert(own.begin(), own.end());
    }
    EXPECT_EQ(threads.size(), 6u);
    EXPECT_EQ(threads.count(host::currentThreadId()), 0u);

    const std::vector<std::string> lines = output();
    expectInOrder(lines, concat({
        {"  SubSystem: 'A'", "  SubSystem: 'F'", "***** Create SubSystem *****"},
        stepLines(kSix, "->doCreateSubSystem()"),
        {"CreatingSubSystems elapsed ", "**** Resolve Relations *****", std::string(78, '+'),
         "+++++++ Starting Application +++++++",
         "+++++++ SimulatorHalvornZorva_V34.51.41 Rev: 16517 Mar 11 2015 15:42:16 +++++++"},
        // The first resolve step is sent before the banner is written.
        stepLines({"B", "C", "D", "E", "F"}, "->doResolveRelations()"),
        {"ResolvingRelations elapsed ", "**** Read Configuration ****"},
        stepLines(kSix, "->doReadConfiguration()"),
        {"ReadingConfigurations elapsed ", "******** Initialize ********", "A->doInitialize()", "B->doInitialize()",
         "B::Initializing elapsed 2", "C->doInitialize()", "F->doInitialize()", "Initializing elapsed ",
         "******** Calibrate *********"},
        stepLines(kSix, "->doCalibrate()"),
        {"Calibrating elapsed ", "**** PostCalibrate ***", "D->doPostCalibrate()", "Modemaster in this session is: D",
         "PostCalibrating elapsed ", "**** Initialization done ***", "******** Entering Sewing *********"},
        stepLines(kSix, "->doEnterRunMode(Sewing)"),
        {"EnteringRunMode elapsed ", "********** Start ***********", "**** Prepare Terminate *****"},
        stepLines(kSixReversed, "->doPrepareTerminate()"),
        {"******** Terminate *********"},
        stepLines(kSixReversed, "->doTerminate()"),
        {"*********** Bye ************"},
    }));
    expectInOrder(lines, {"**** Resolve Relations *****", "A->doResolveRelations()", "B->doResolveRelations()"});
    // The banner has exactly three lines when no abort is recorded.
    EXPECT_EQ(countStartingWith(lines, "+"), 3);
    EXPECT_EQ(countStartingWith(lines, "*********** Bye ************"), 1);

    // The last runner reports its terminate step 5 ms after it returned; "Bye" follows, and
    // the entry's wait returns after the 500 ms pause.
    const std::int64_t afterLastTerminate = msBetween(journal.find("A", "doTerminate")->when, returnedAt());
    EXPECT_GE(afterLastTerminate, 500);
    EXPECT_LT(afterLastTerminate, 1500);
}

TEST_F(CSystemMGRTest, AManagerThatLooksUpALaterOneGetsItMovedAheadForAllLaterSteps)
{
    TestModeMaster master;
    add("A");
    add("B", Behaviour().lookingUp({"D"}));
    add("C", Behaviour().lookingUp({"A"}));  // ahead already: nothing changes
    add("D");
    add("E");
    add("F", Behaviour().modeMasterFromPostCalibrate(&master));
    start();
    ASSERT_TRUE(master.waitForModesSet(1));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(journal.order("doCreateSubSystem"), kSix);
    // D is resolved right after B, which looked it up.
    EXPECT_EQ(journal.order("doResolveRelations"), (Names{"A", "B", "D", "C", "E", "F"}));
    const Names reordered = {"A", "D", "B", "C", "E", "F"};
    for (const char* step : {"doReadConfiguration", "doInitialize", "doCalibrate", "doPostCalibrate", "onRunModeEntered(0,0)"}) {
        EXPECT_EQ(journal.order(step), reordered) << step;
    }
    const Names reversed(reordered.rbegin(), reordered.rend());
    EXPECT_EQ(journal.order("doPrepareTerminate"), reversed);
    EXPECT_EQ(journal.order("doTerminate"), reversed);
}

// A manager that looks itself up, or one not on the list, moves nothing and stops nothing.
TEST_F(CSystemMGRTest, LookingUpItselfChangesNothing)
{
    TestModeMaster master;
    add("A");
    add("B", Behaviour().lookingUp({"B"}));
    add("C", Behaviour().modeMasterFromPostCalibrate(&master));
    start();
    ASSERT_TRUE(master.waitForModesSet(1));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(journal.order("doInitialize"), (Names{"A", "B", "C"}));
}

TEST_F(CSystemMGRTest, TwoManagersThatLookEachOtherUpGiveTheFatalErrorState)
{
    add("A");
    add("B", Behaviour().lookingUp({"D"}));
    add("C");
    add("D", Behaviour().lookingUp({"B"}));
    add("E");
    add("F");
    start();
    ASSERT_TRUE(traces.waitFor("SYM", "******* Fatal Error ******** in Sewing"));
    for (const std::string& name : kSix) ASSERT_TRUE(journal.waitFor(name, "onFatalError")) << name;
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(journal.order("doResolveRelations"), (Names{"A", "B", "D"}));
    EXPECT_EQ(journal.count("doReadConfiguration"), 0);
    EXPECT_EQ(journal.count("onFatalError"), 6);
    // After the move D stands before B.
    EXPECT_EQ(journal.order("doPrepareTerminate"), (Names{"F", "E", "C", "B", "D", "A"}));
    EXPECT_EQ(journal.order("doTerminate"), (Names{"F", "E", "C", "B", "D", "A"}));
    expectInOrder(output(), {"Cyclic relation between 'D' and 'B'", "******* Fatal Error ******** in Sewing",
                             "**** Prepare Terminate *****", "*********** Bye ************"});
    EXPECT_GE(traces.drains, 1);
}

// Fatal errors from the three places they come from: a failed token, a step that returns
// false, and the system manager's own callback (as the exception manager reaches it).
TEST_F(CSystemMGRTest, AFatalErrorReachesEveryRunnerAndATerminateStillShutsDownCompletely)
{
    const struct {
        const char* name;
        Behaviour behaviourOfC;
        bool fromOwnCallback;
        const char* lastStepOfD;
        bool deactivated;
    } cases[] = {
        {"failed token", Behaviour().failingCalibrate(), false, "doInitialize", true},
        {"resolve failed", Behaviour().failingResolve(), false, "doCreateSubSystem", false},
        {"own callback", Behaviour(), true, "doStart", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        TestModeMaster master;
        add("A");
        add("B");
        add("C", c.behaviourOfC);
        add("D");
        add("E");
        add("F", Behaviour().modeMasterFromPostCalibrate(&master));
        start();
        if (c.fromOwnCallback) {
            ASSERT_TRUE(master.waitForModesSet(1));
            SYM::CSystemMGR::instance().fatalError();
        }
        for (const std::string& name : kSix) ASSERT_TRUE(journal.waitFor(name, "onFatalError")) << name;
        // Change requests are ignored from now on.
        master.request(SYMI::Service, SYMI::Default);
        SYM::CSystemMGR::requestTermination();
        ASSERT_TRUE(waitForEnd());

        EXPECT_EQ(journal.count("onFatalError"), 6);
        EXPECT_TRUE(journal.find("D", c.lastStepOfD).has_value());
        EXPECT_EQ(journal.count("doPostCalibrate"), c.fromOwnCallback ? 6 : 0);
        EXPECT_EQ(journal.count("doDeactivate"), c.deactivated ? 6 : 0);
        EXPECT_EQ(master.modesSet().size(), c.fromOwnCallback ? 1u : 0u);
        EXPECT_EQ(journal.order("doPrepareTerminate"), kSixReversed);
        EXPECT_EQ(journal.order("doTerminate"), kSixReversed);
        const std::vector<std::string> lines = output();
        EXPECT_EQ(countStartingWith(lines, "******* Fatal Error ******** in Sewing"), 1);
        expectInOrder(lines, {"******* Fatal Error ******** in Sewing", "**** Prepare Terminate *****",
                              "******** Terminate *********", "*********** Bye ************"});
    }
}

TEST_F(CSystemMGRTest, ModeMasterRules)
{
    TestModeMaster first;
    TestModeMaster second;
    second.firstRunMode.reset();
    add("A", Behaviour().modeMasterFromInitialize(&first));
    add("B", Behaviour().modeMasterFromPostCalibrate(&second));
    add("C");
    add("D");
    add("E");
    add("F", Behaviour().holdingRunModeEntry());
    start();

    // While the runners enter the first mode, requests are refused.
    ASSERT_TRUE(waitForHeld("F"));
    first.request(SYMI::Service, SYMI::SensorVoltages);
    second.request(SYMI::Setup, SYMI::Default);
    ASSERT_TRUE(testing_support::eventually([&] { return first.refused.load() == 1; }));
    release("F");
    ASSERT_TRUE(first.waitForModesSet(1));
    EXPECT_EQ(first.modesSet()[0], std::make_pair(0, 0));

    // Once the mode is set, only the mode master changes it.
    second.request(SYMI::Setup, SYMI::Default);
    first.request(SYMI::Service, SYMI::SensorVoltages);
    ASSERT_TRUE(first.waitForModesSet(2));
    EXPECT_EQ(first.modesSet()[1], std::make_pair(2, 37));
    // The older request without sub mode still works, with a complaint.
    SYM::CSystemMGR::instance().changeRunMode(SYMI::Embroidery, &first);
    ASSERT_TRUE(first.waitForModesSet(3));
    EXPECT_EQ(first.modesSet()[2], std::make_pair(1, 0));
    EXPECT_TRUE(traces.waitFor("SYM", "Deprecated: Use receiveEvChangeRunMode(ERunModes, ESYMISubModes, IChangeRunModeCB*)"));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(first.refused.load(), 1);
    EXPECT_EQ(first.initializationDone.load(), 1);
    EXPECT_EQ(second.initializationDone.load(), 0);
    EXPECT_TRUE(second.modesSet().empty());
    // A change prepares in reverse order, then enters in order; every manager starts again.
    EXPECT_EQ(journal.order("doPrepareModeChange(2,37)"), kSixReversed);
    EXPECT_EQ(journal.order("onRunModeEntered(2,37)"), kSix);
    EXPECT_EQ(journal.count("doStart"), 18);
    EXPECT_EQ(journal.count("onRunModeEntered(3,0)"), 0);

    const std::vector<std::string> lines = output();
    expectInOrder(lines, {"Modemaster in this session is: A", "Multiple modemasters! The modemaster 'B' will be ignored",
                          "**** Initialization done ***", "******** Entering Sewing *********", "********** Start ***********",
                          "*** Preparing Mode Change **", "F->doPrepareModeChange()", "A->doPrepareModeChange()",
                          "PreparingModeChange elapsed ", "******** Entering Service::SensorVoltages *********",
                          "A->doEnterRunMode(Service::SensorVoltages)", "F->doEnterRunMode(Service::SensorVoltages)",
                          "********** Start ***********"});
    // The second master's requests, during the change and after it, get the warning only.
    EXPECT_EQ(countStartingWith(lines, "a unregistered modemaster will be ignored..."), 2);
}

TEST_F(CSystemMGRTest, ARunModeWithoutHandlerFailsTheStepInsteadOfStoppingTheProcess)
{
    TestModeMaster master;
    master.firstRunMode = {{SYMI::Lomvara, SYMI::Default}};
    add("A", Behaviour().modeMasterFromPostCalibrate(&master));
    add("B");
    start();
    ASSERT_TRUE(journal.waitFor("B", "onFatalError"));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(journal.count("onRunModeEntered(7,0)"), 0);
    expectInOrder(output(), {"******** Entering Lomvara *********", "A->doEnterRunMode(Lomvara)",
                             "******* Fatal Error ******** in Lomvara", "*********** Bye ************"});
    EXPECT_EQ(traces.waitFor("SYMI", "A: no handler for run mode 7"), true);
}

// A terminate while a token step is open: the step's confirmation, whenever it comes, does not
// move the reverse walk on, and every manager prepares and terminates once, in order.
TEST_F(CSystemMGRTest, ALateConfirmationOfAnAbandonedStepKeepsTheReverseWalkInOrder)
{
    for (const bool releaseDuringWalk : {true, false}) {
        SCOPED_TRACE(releaseDuringWalk ? "released during the walk" : "released after the end");
        if (!releaseDuringWalk) {
            TearDown();
            SetUp();
        }
        add("A");
        add("B");
        add("C", Behaviour().holdingCalibrate().holdingPrepareTerminate());
        add("D");
        add("E");
        add("F", Behaviour().holdingPrepareTerminate());
        start();
        ASSERT_TRUE(waitForHeld("C"));
        SYMI::CConfirmationTokenPtr calibrate = takeHeld("C");
        SYM::CSystemMGR::requestTermination();
        ASSERT_TRUE(waitForHeld("F"));
        if (releaseDuringWalk) {
            calibrate = nullptr;
            // The late confirmation must not stand for F's preparation, which is still open.
            ASSERT_TRUE(settle());
            EXPECT_FALSE(journal.find("E", "doPrepareTerminate").has_value());
        }
        release("F");
        // Nor may the closing of C's open step stand for C's preparation.
        ASSERT_TRUE(waitForHeld("C"));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(journal.find("B", "doPrepareTerminate").has_value());
        release("C");
        ASSERT_TRUE(waitForEnd());
        calibrate = nullptr;

        EXPECT_EQ(journal.order("doCalibrate"), (Names{"A", "B", "C"}));
        EXPECT_EQ(journal.count("doPostCalibrate"), 0);
        EXPECT_EQ(journal.order("doPrepareTerminate"), kSixReversed);
        EXPECT_EQ(journal.order("doTerminate"), kSixReversed);
        EXPECT_EQ(countStartingWith(output(), "*********** Bye ************"), 1);
    }
}

// A failed preparation is said and the reverse walk goes on: the managers before it prepare
// too, then all terminate; whether the failed one stands in the middle or first.
TEST_F(CSystemMGRTest, AFailedPreparationIsSaidAndTheShutDownGoesOnInReverse)
{
    for (const char* failing : {"C", "A"}) {
        SCOPED_TRACE(failing);
        if (std::string(failing) != "C") {
            TearDown();
            SetUp();
        }
        for (const std::string& name : kSix) {
            add(name, name == failing ? Behaviour().failingPrepareTerminate() : Behaviour());
        }
        start();
        ASSERT_TRUE(journal.waitFor("F", "doPostCalibrate"));
        SYM::CSystemMGR::requestTermination();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(journal.order("doPrepareTerminate"), kSixReversed);
        EXPECT_EQ(journal.order("doTerminate"), kSixReversed);
        const std::vector<std::string> lines = output();
        EXPECT_EQ(countStartingWith(lines, std::string(failing) + "->doPrepareTerminate() failed"), 1);
        expectInOrder(lines, {"**** Prepare Terminate *****", "******** Terminate *********", "*********** Bye ************"});
    }
}

TEST_F(CSystemMGRTest, ATerminateDuringBootEndsCleanly)
{
    // Before the system manager has heard that all managers are registered: no manager is
    // called at all.
    add("A");
    add("B");
    add("C");
    SYM::CSystemMGR::requestTermination();
    start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(journal.entries().empty());
    expectInOrder(output(), {"**** Prepare Terminate *****", "******** Terminate *********", "*********** Bye ************"});

    // While a manager is being created: the ones created prepare and terminate, the others
    // are never called.
    TearDown();
    SetUp();
    add("A");
    add("B");
    add("C", Behaviour().blockingCreate());
    add("D");
    add("E");
    add("F");
    start();
    ASSERT_TRUE(journal.waitFor("C", "doCreateSubSystem"));
    SYM::CSystemMGR::requestTermination();
    unblock();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(journal.order("doCreateSubSystem"), (Names{"A", "B", "C"}));
    EXPECT_EQ(journal.order("doPrepareTerminate"), (Names{"C", "B", "A"}));
    EXPECT_EQ(journal.order("doTerminate"), (Names{"C", "B", "A"}));
    EXPECT_EQ(journal.count("doResolveRelations"), 0);
}

TEST_F(CSystemMGRTest, WithoutAnySubsystemTheSystemStillEndsOnTerminate)
{
    start();
    ASSERT_TRUE(traces.waitFor("SYM", "the current build has no Subsystem..."));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    expectInOrder(output(), {"the current build has no Subsystem...", "**** Prepare Terminate *****", "*********** Bye ************"});
}

// The runners delete their managers after the last done report; the entry's wait returns only
// once they are gone, however long that takes, so that the entry may tear the process down.
TEST_F(CSystemMGRTest, TheEntryReturnsOnlyAfterTheLastManagerIsDeleted)
{
    add("A", Behaviour().deletingSlowly(1000ms));
    add("B");
    start();
    ASSERT_TRUE(traces.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    const std::optional<Journal::Entry> deleted = journal.find("A", "deleted");
    ASSERT_TRUE(deleted.has_value());
    EXPECT_LE(deleted->when, returnedAt());
}

TEST_F(CSystemMGRTest, NoModeMasterLeavesTheSystemStartedWithAWarning)
{
    add("A");
    add("B");
    start();
    ASSERT_TRUE(traces.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(journal.count("onRunModeEntered(0,0)"), 0);
    EXPECT_EQ(journal.order("doPrepareTerminate"), (Names{"B", "A"}));
}

TEST_F(CSystemMGRTest, TheBannerReportsARecordedAbortOnce)
{
    struct Provider : SYM::IAbortInfo {
        std::uint32_t getAbortAddress() override { return 0x4010ab; }
        bool isAbortRecorded() override { return recorded; }
        void clearAbortRecord() override { recorded = false; }
        bool recorded = true;
    } provider;
    SYM::IAbortInfo::setAbortRecordProvider(&provider);
    add("A");
    start();
    ASSERT_TRUE(traces.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    SYM::IAbortInfo::setAbortRecordProvider(nullptr);
    expectInOrder(output(), {"+++++++ SimulatorHalvornZorva_V34.51.41",
                             "Last shutdown was caused by abort handler at address: 0x4010ab"});
    EXPECT_FALSE(provider.recorded);
    EXPECT_EQ(SYM::IAbortInfo::getLastAbortAddress(), 0u);
    EXPECT_FALSE(SYM::IAbortInfo::isLastAbortRecorded());
}

TEST_F(CSystemMGRTest, RegisteredNamesAndTheVersionAreKnown)
{
    add("A");
    SYM::CSystemMGR& manager = SYM::CSystemMGR::instance();
    EXPECT_TRUE(manager.isSubSystemRegistered("A"));
    EXPECT_DEATH(setAgain("A"), "");
    EXPECT_FALSE(manager.isSubSystemRegistered("B"));
    EXPECT_EQ(manager.getVersion().getText(), "SimulatorHalvornZorva_V34.51.41");
    EXPECT_EQ(SYM::CSystemMGR::getRunModeName(2, 37), "Service::SensorVoltages");
    EXPECT_EQ(SYM::CSystemMGR::getRunModeName(0, 0), "Sewing");
    start();
    SYM::CSystemMGR::requestTermination();
    ASSERT_TRUE(waitForEnd());
    EXPECT_DEATH(SYM::CSystemMGR::instance(), "");
    // A package getter after the end finds neither the manager nor the system manager.
    EXPECT_EQ(lookUp("A"), nullptr);
}
