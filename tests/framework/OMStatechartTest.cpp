/*
 * Checks statecharts described by tables of states, entry and exit actions, and transition rows.
 * CJob logs every entry, exit and numbered action, so a test sends one event and compares the
 * whole order of steps. The same tests run twice, with rows applied directly by the table reactive
 * and with events handed to the active leaf's state object, and both ways must give the same logs.
 * The death tests at the end check that a malformed table is rejected when it is built.
 */
#include "framework/OXF/OMStatechart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameworkTesting.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMTableReactive.h"

namespace {

// A job told as tables:
//
//   ROOT ── idle
//        ├─ busy (history) ── preparing, working ── slow, fast; choosing (completions)
//        ├─ paused
//        └─ done
//
// An event reaches the rows either at once (the table reactive's own way) or through the
// active leaf's state object (as a subclass that hands it to OMReactive::rootTakeEvent has it).
class CJob : public OXF::OMTableReactive<CJob> {
public:
    // The logs show these values: 1 is idle, 2 busy, 3 preparing, 4 working, 5 slow, 6 fast, 7
    // choosing, 8 paused and 9 done. Inserting a state would shift the numbers the tests expect.
    enum State { kRoot, kIdle, kBusy, kPreparing, kWorking, kSlow, kFast, kChoosing, kPaused, kDone, kCount };
    enum Event : std::int16_t { evGo = 2801, evJump, evToggle, evPoke, evNudge, evPause, evResume, evStop, evTick };

    explicit CJob(bool throughStateObjects) : m_throughStateObjects(throughStateObjects)
    {
        // The chart must be in place before the behaviour starts, because starting enters the
        // first state and runs its entry action.
        makeChart(table());
        startBehavior();
    }
    int rootTakeEvent() override
    {
        return m_throughStateObjects ? OMReactive::rootTakeEvent() : OMTableReactive::rootTakeEvent();
    }

    // Handles the event at once on the calling thread and returns 1 if a row took it, 0 if none
    // did. The event is a local, so nothing may keep it after the call.
    int take(std::int16_t id)
    {
        OXF::OMEvent event(id, this);
        return processEvent(&event);
    }
    int takeTimeout(const OXF::IOxfEvent& event) { return processEvent(const_cast<OXF::IOxfEvent*>(&event)); }
    bool isIn(State state) const { return OMTableReactive::isIn(state); }
    // Whether any state below the root is.
    bool isInAny() const
    {
        for (int state = kIdle; state < kCount; ++state) {
            if (isIn(static_cast<State>(state))) return true;
        }
        return false;
    }
    // Returns the log and leaves it empty, so the next comparison sees only what happened since.
    std::vector<std::string> takeLog() { return std::exchange(m_log, {}); }

    bool allowed = true;
    bool fast = false;
    // A row names this member as its trigger: a timeout event is taken only if it is the very
    // object this points to, and none is while it is null.
    OXF::IOxfTimeout* deadline = nullptr;
    int pokes = 0;

private:
    static const OXF::OMStatechartTable<CJob>& table();

    void log(const char* what, int state) { m_log.push_back(std::string(what) + " " + std::to_string(state)); }
    // A template, so that each state has a function of its own to put in the table while the
    // number goes into the log.
    template <int N>
    void entered() { log("entry", N); }
    template <int N>
    void left() { log("exit", N); }
    template <int N>
    void act() { log("act", N); }
    bool isAllowed() const { return allowed; }
    bool isFast() const { return fast; }
    void poke() { ++pokes; }

    const bool m_throughStateObjects;
    std::vector<std::string> m_log;
};

// The table is built once, on first use, and shared by all jobs. The arrays are static as well, so
// they last as long as the table does.
const OXF::OMStatechartTable<CJob>& CJob::table()
{
    using J = CJob;
    // Each entry gives the state, its parent and whether it keeps a history. A parent must come
    // before its children, and the first child listed is the default one: preparing for busy, slow
    // for working.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},          {kIdle, kRoot},     {kBusy, kRoot, true}, {kPreparing, kBusy}, {kWorking, kBusy},
        {kSlow, kWorking}, {kFast, kWorking}, {kChoosing, kBusy},   {kPaused, kRoot},    {kDone, kRoot},
    };
    static constexpr OXF::OMStateActions<J> actions[] = {
        {kIdle, &J::entered<kIdle>, &J::left<kIdle>},
        {kBusy, &J::entered<kBusy>, &J::left<kBusy>},
        {kPreparing, &J::entered<kPreparing>, &J::left<kPreparing>},
        {kWorking, &J::entered<kWorking>, &J::left<kWorking>},
        {kSlow, &J::entered<kSlow>, &J::left<kSlow>},
        {kFast, &J::entered<kFast>, &J::left<kFast>},
        {kChoosing, &J::entered<kChoosing>, &J::left<kChoosing>},
        {kPaused, &J::entered<kPaused>, &J::left<kPaused>},
        {kDone, &J::entered<kDone>, &J::left<kDone>},
    };
    // For one source and trigger, rows are tried in the order listed, so a guarded row must stand
    // before its unguarded fallback. Inner states come before outer ones: evToggle in slow takes
    // slow's row, while in fast, which has none, it reaches working's. OMStay runs the actions
    // without leaving any state; OMNoTarget leaves all active states and enters none.
    static constexpr OXF::OMTransition<J> transitions[] = {
        // source      trigger                       guard           actions                   target
        {kIdle,        evGo,                         &J::isAllowed,  &J::act<1>,               kBusy},
        {kIdle,        evGo,                         {},             &J::act<2>,               OXF::OMStay},
        {kIdle,        evJump,                       {},             {&J::act<3>, &J::act<4>}, kFast},
        {kPreparing,   evGo,                         {},             {},                       kChoosing},
        {kChoosing,    OXF::OMCompletion,           &J::isFast,     {},                       kFast},
        {kChoosing,    OXF::OMCompletion,           {},             {},                       kSlow},
        {kWorking,     OXF::OMDefault,   &J::isFast,     &J::act<5>,               kFast},
        {kWorking,     evToggle,                     {},             &J::act<6>,               kWorking},
        {kSlow,        evToggle,                     {},             &J::act<7>,               kFast},
        {{kSlow, kFast}, {evPoke, evNudge},          {},             &J::poke,                 OXF::OMStay},
        {kFast,        evStop,                       {},             &J::act<8>,               kIdle},
        {kBusy,        evPause,                      {},             {},                       kPaused},
        {kBusy,        &J::deadline,                 {},             {},                       kDone},
        {kPaused,      evResume,                     {},             {},                       kBusy, OXF::OMEntry::history},
        {kDone,        evGo,                         {},             &J::act<9>,               OXF::OMNoTarget},
        {kSlow,        evTick,                       {},             &J::act<10>,              OXF::OMNoTarget},
    };
    static const OXF::OMStatechartTable<J> table(states, actions, transitions);
    return table;
}

using Log = std::vector<std::string>;

class OMStatechartTest : public framework_testing::FrameworkTest, public testing::WithParamInterface<bool> {
protected:
    CJob& job()
    {
        // Created on first use, then kept for the rest of the test.
        if (!m_job) m_job = std::make_unique<CJob>(GetParam());
        return *m_job;
    }
    // From idle into working's leaf, the log emptied.
    CJob& working(bool fast)
    {
        // Must be set before the second evGo. The first leads from idle to preparing, the second
        // to choosing, whose completion rows read the flag at once and go on to fast or slow.
        job().fast = fast;
        job().take(CJob::evGo);
        job().take(CJob::evGo);
        job().takeLog();
        return job();
    }

private:
    std::unique_ptr<CJob> m_job;
};

}  // namespace

TEST_P(OMStatechartTest, StartingEntersTheFirstStateListedAndARowsGuardDecidesWhetherItIsTaken)
{
    CJob& j = job();
    EXPECT_EQ(j.takeLog(), (Log{"entry 1"}));

    j.allowed = false;
    // Returns 1 although no state changes: an internal transition consumes its event too.
    EXPECT_EQ(j.take(CJob::evGo), 1);  // the next row: an internal transition
    EXPECT_EQ(j.takeLog(), (Log{"act 2"}));

    j.allowed = true;
    EXPECT_EQ(j.take(CJob::evGo), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 1", "act 1", "entry 2", "entry 3"}));  // busy's default: its first child
    EXPECT_TRUE(j.isIn(CJob::kPreparing));

    EXPECT_EQ(j.take(CJob::evStop), 0);  // nobody takes it
    EXPECT_EQ(j.takeLog(), Log{});
}

TEST_P(OMStatechartTest, ATransitionLeavesFromTheInsideOutActsAndEntersFromTheOutsideIn)
{
    CJob& j = working(true);
    EXPECT_TRUE(j.isIn(CJob::kFast));

    EXPECT_EQ(j.take(CJob::evStop), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 6", "exit 4", "exit 2", "act 8", "entry 1"}));

    // Into a leaf two levels down: the states on the way are entered without their defaults.
    j.fast = false;
    // With fast off, working's default would be slow, so arriving in 6 without an act 5 shows that
    // the target decides and not the default rows.
    EXPECT_EQ(j.take(CJob::evJump), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 1", "act 3", "act 4", "entry 2", "entry 4", "entry 6"}));
    EXPECT_TRUE(j.isIn(CJob::kFast));
    EXPECT_FALSE(j.isIn(CJob::kIdle));
}

TEST_P(OMStatechartTest, CompletionRowsAndDefaultRowsChooseByTheirGuards)
{
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        job().fast = fast;
        job().take(CJob::evGo);
        job().takeLog();
        EXPECT_EQ(job().take(CJob::evGo), 1);
        const char* leaf = fast ? "entry 6" : "entry 5";
        EXPECT_EQ(job().takeLog(), (Log{"exit 3", "entry 7", "exit 7", "entry 4", leaf}));
        // Choosing was left again within the same call, so no completion is outstanding.
        EXPECT_EQ(job().getNullConfigCount(), 0);

        // Re-entering working takes its default rows: the guarded one with its action, or the
        // first child.
        job().take(CJob::evToggle);
        const Log reentered = fast ? Log{"exit 6", "exit 4", "act 6", "entry 4", "act 5", "entry 6"}
                                   : Log{"exit 5", "act 7", "entry 6"};  // slow takes it first
        EXPECT_EQ(job().takeLog(), reentered);
        // Both rounds are in fast by now, the only state with an evStop row, and this brings the
        // job back to idle for the next round.
        job().take(CJob::evStop);
        job().takeLog();
    }
}

TEST_P(OMStatechartTest, ARowOfSeveralSourcesAndTriggersAppliesToEachAndStays)
{
    CJob& j = working(false);
    // Taken in slow, then after the toggle evNudge is taken in fast by the same row. Poke logs
    // nothing, so an empty log proves that no state was left or entered.
    EXPECT_EQ(j.take(CJob::evPoke), 1);
    j.take(CJob::evToggle);
    j.takeLog();
    EXPECT_EQ(j.take(CJob::evNudge), 1);
    EXPECT_EQ(j.pokes, 2);
    EXPECT_EQ(j.takeLog(), Log{});
    EXPECT_TRUE(j.isIn(CJob::kFast));
}

TEST_P(OMStatechartTest, AnEntryByHistoryResumesTheSubStateLastLeftAndItsDefault)
{
    CJob& j = working(false);
    j.take(CJob::evPause);
    EXPECT_EQ(j.takeLog(), (Log{"exit 5", "exit 4", "exit 2", "entry 8"}));

    j.fast = true;  // working is no history state: it is entered by its default
    // Busy remembers only its direct child, working. The job was paused in slow but comes back in
    // fast, because working's guarded default row now applies.
    j.take(CJob::evResume);
    EXPECT_EQ(j.takeLog(), (Log{"exit 8", "entry 2", "entry 4", "act 5", "entry 6"}));
    EXPECT_TRUE(j.isIn(CJob::kFast));
}

TEST_P(OMStatechartTest, OnlyTheTimeoutTheMemberHoldsIsTaken)
{
    CJob& j = working(false);
    OXF::OMEvent held(OXF::OMTimeoutEventId, &j);
    // Same id and same destination as the held one, so only the object's identity tells them
    // apart.
    OXF::OMEvent other(OXF::OMTimeoutEventId, &j);

    EXPECT_EQ(j.takeTimeout(held), 0);  // the member holds none
    j.deadline = &held;
    EXPECT_EQ(j.takeTimeout(other), 0);
    EXPECT_TRUE(j.isIn(CJob::kSlow));
    EXPECT_EQ(j.takeTimeout(held), 1);
    EXPECT_TRUE(j.isIn(CJob::kDone));
}

TEST_P(OMStatechartTest, NoTargetLeavesTheSourceAndEntersNothing)
{
    CJob& j = working(false);
    OXF::OMEvent held(OXF::OMTimeoutEventId, &j);
    j.deadline = &held;
    // Brings the job from slow to done, whose evGo row has no target.
    j.takeTimeout(held);
    j.takeLog();

    EXPECT_EQ(j.take(CJob::evGo), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 9", "act 9"}));
    // The statechart has ended: no state is active, and no row takes an event any more.
    EXPECT_FALSE(j.isInAny());
    EXPECT_EQ(j.getRootState()->getActiveLeaf(), nullptr);
    EXPECT_EQ(j.take(CJob::evGo), 0);
    EXPECT_EQ(j.take(CJob::evStop), 0);
    EXPECT_EQ(j.takeLog(), Log{});
}

TEST_P(OMStatechartTest, NoTargetDeepInsideLeavesEveryActiveStateFromTheInsideOut)
{
    CJob& j = working(false);
    EXPECT_EQ(j.take(CJob::evTick), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 5", "exit 4", "exit 2", "act 10"}));
    EXPECT_FALSE(j.isInAny());
    // Busy has a row for evPause, so a 0 here shows that busy is no longer active.
    EXPECT_EQ(j.take(CJob::evPause), 0);
    EXPECT_EQ(j.takeLog(), Log{});
}

// Runs each test with the flag off and on, and names the two runs after the way events take.
INSTANTIATE_TEST_SUITE_P(Ways, OMStatechartTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "ThroughStateObjects" : "AtOnce";
});

namespace {

// Only a type to build tables for; the death tests create no object of it.
struct CBroken : OXF::OMReactive {
    void nothing() {}
};

void buildTable(std::initializer_list<OXF::OMStateNode> states, std::initializer_list<OXF::OMTransition<CBroken>> rows)
{
    const OXF::OMStatechartTable<CBroken> table({states.begin(), states.size()}, {}, {rows.begin(), rows.size()});
}

}  // namespace

TEST(OMStatechartTableDeathTest, ATableThatBreaksTheRulesIsAFailedCheck)
{
    // A regular expression, hence the escaped parenthesis. EXPECT_DEATH runs each statement in a
    // child process and matches this against its error output.
    const char* failed = "Assertion failed! \\(";
    EXPECT_DEATH(buildTable({{0}, {2, 1}, {1, 0}}, {}), failed);             // a child before its parent
    EXPECT_DEATH(buildTable({{0}, {1, 0}}, {{1, 2801, {}, {}, 5}}), failed);  // a target not listed
    // A default transition to a state outside the composite.
    EXPECT_DEATH(buildTable({{0}, {1, 0}, {2, 0}}, {{1, OXF::OMDefault, {}, {}, 2}}), failed);
    // The counterpart that obeys the rules: the default leads to a child of its composite. It runs
    // in the test's own process, so a failed check would end the whole run.
    buildTable({{0}, {1, 0}, {2, 1}}, {{1, OXF::OMDefault, {}, {}, 2}, {2, 2801, {}, {}, 1}});
}
