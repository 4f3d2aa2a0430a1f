#include "framework/OXF/OMStatechart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameworkTesting.h"
#include "framework/OXF/OMReactive.h"

namespace {

// A job told as tables:
//
//   ROOT ── idle
//        ├─ busy (history) ── preparing, working ── slow, fast; choosing (completions)
//        ├─ paused
//        └─ done
class CJob : public OXF::OMReactive {
public:
    enum State { kRoot, kIdle, kBusy, kPreparing, kWorking, kSlow, kFast, kChoosing, kPaused, kDone, kCount };
    enum Event : std::int16_t { evGo = 2801, evJump, evToggle, evPoke, evNudge, evPause, evResume, evStop, evTick };

    CJob() : m_chart(std::make_unique<OXF::OMStatechart<CJob>>(*this, table()))
    {
        setRootState(&m_chart->root());
        startBehavior();
    }

    int take(std::int16_t id)
    {
        OXF::OMEvent event(id, this);
        return processEvent(&event);
    }
    int takeTimeout(const OXF::IOxfEvent& event) { return processEvent(const_cast<OXF::IOxfEvent*>(&event)); }
    bool isIn(State state) const { return m_chart->isIn(state); }
    std::vector<std::string> takeLog() { return std::exchange(m_log, {}); }

    bool allowed = true;
    bool fast = false;
    OXF::IOxfTimeout* deadline = nullptr;
    int pokes = 0;

private:
    static const OXF::OMStatechartTable<CJob>& table();

    void log(const char* what, int state) { m_log.push_back(std::string(what) + " " + std::to_string(state)); }
    template <int N>
    void entered() { log("entry", N); }
    template <int N>
    void left() { log("exit", N); }
    template <int N>
    void act() { log("act", N); }
    bool isAllowed() const { return allowed; }
    bool isFast() const { return fast; }
    void poke() { ++pokes; }

    std::vector<std::string> m_log;
    std::unique_ptr<OXF::OMStatechart<CJob>> m_chart;
};

const OXF::OMStatechartTable<CJob>& CJob::table()
{
    using J = CJob;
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
    };
    static const OXF::OMStatechartTable<J> table(states, actions, transitions);
    return table;
}

using Log = std::vector<std::string>;

class OMStatechartTest : public framework_testing::FrameworkTest {
protected:
    CJob& job()
    {
        if (!m_job) m_job = std::make_unique<CJob>();
        return *m_job;
    }
    // From idle into working's leaf, the log emptied.
    CJob& working(bool fast)
    {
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

TEST_F(OMStatechartTest, StartingEntersTheFirstStateListedAndARowsGuardDecidesWhetherItIsTaken)
{
    CJob& j = job();
    EXPECT_EQ(j.takeLog(), (Log{"entry 1"}));

    j.allowed = false;
    EXPECT_EQ(j.take(CJob::evGo), 1);  // the next row: an internal transition
    EXPECT_EQ(j.takeLog(), (Log{"act 2"}));

    j.allowed = true;
    EXPECT_EQ(j.take(CJob::evGo), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 1", "act 1", "entry 2", "entry 3"}));  // busy's default: its first child
    EXPECT_TRUE(j.isIn(CJob::kPreparing));

    EXPECT_EQ(j.take(CJob::evStop), 0);  // nobody takes it
    EXPECT_EQ(j.takeLog(), Log{});
}

TEST_F(OMStatechartTest, ATransitionLeavesFromTheInsideOutActsAndEntersFromTheOutsideIn)
{
    CJob& j = working(true);
    EXPECT_TRUE(j.isIn(CJob::kFast));

    EXPECT_EQ(j.take(CJob::evStop), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 6", "exit 4", "exit 2", "act 8", "entry 1"}));

    // Into a leaf two levels down: the states on the way are entered without their defaults.
    j.fast = false;
    EXPECT_EQ(j.take(CJob::evJump), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 1", "act 3", "act 4", "entry 2", "entry 4", "entry 6"}));
    EXPECT_TRUE(j.isIn(CJob::kFast));
    EXPECT_FALSE(j.isIn(CJob::kIdle));
}

TEST_F(OMStatechartTest, CompletionRowsAndDefaultRowsChooseByTheirGuards)
{
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        job().fast = fast;
        job().take(CJob::evGo);
        job().takeLog();
        EXPECT_EQ(job().take(CJob::evGo), 1);
        const char* leaf = fast ? "entry 6" : "entry 5";
        EXPECT_EQ(job().takeLog(), (Log{"exit 3", "entry 7", "exit 7", "entry 4", leaf}));
        EXPECT_EQ(job().getNullConfigCount(), 0);

        // Re-entering working takes its default rows: the guarded one with its action, or the
        // first child.
        job().take(CJob::evToggle);
        const Log reentered = fast ? Log{"exit 6", "exit 4", "act 6", "entry 4", "act 5", "entry 6"}
                                   : Log{"exit 5", "act 7", "entry 6"};  // slow takes it first
        EXPECT_EQ(job().takeLog(), reentered);
        job().take(CJob::evStop);
        job().takeLog();
    }
}

TEST_F(OMStatechartTest, ARowOfSeveralSourcesAndTriggersAppliesToEachAndStays)
{
    CJob& j = working(false);
    EXPECT_EQ(j.take(CJob::evPoke), 1);
    j.take(CJob::evToggle);
    j.takeLog();
    EXPECT_EQ(j.take(CJob::evNudge), 1);
    EXPECT_EQ(j.pokes, 2);
    EXPECT_EQ(j.takeLog(), Log{});
    EXPECT_TRUE(j.isIn(CJob::kFast));
}

TEST_F(OMStatechartTest, AnEntryByHistoryResumesTheSubStateLastLeftAndItsDefault)
{
    CJob& j = working(false);
    j.take(CJob::evPause);
    EXPECT_EQ(j.takeLog(), (Log{"exit 5", "exit 4", "exit 2", "entry 8"}));

    j.fast = true;  // working is no history state: it is entered by its default
    j.take(CJob::evResume);
    EXPECT_EQ(j.takeLog(), (Log{"exit 8", "entry 2", "entry 4", "act 5", "entry 6"}));
    EXPECT_TRUE(j.isIn(CJob::kFast));
}

TEST_F(OMStatechartTest, OnlyTheTimeoutTheMemberHoldsIsTaken)
{
    CJob& j = working(false);
    OXF::OMEvent held(OXF::OMTimeoutEventId, &j);
    OXF::OMEvent other(OXF::OMTimeoutEventId, &j);

    EXPECT_EQ(j.takeTimeout(held), 0);  // the member holds none
    j.deadline = &held;
    EXPECT_EQ(j.takeTimeout(other), 0);
    EXPECT_TRUE(j.isIn(CJob::kSlow));
    EXPECT_EQ(j.takeTimeout(held), 1);
    EXPECT_TRUE(j.isIn(CJob::kDone));
}

TEST_F(OMStatechartTest, NoTargetLeavesTheSourceAndEntersNothing)
{
    CJob& j = working(false);
    OXF::OMEvent held(OXF::OMTimeoutEventId, &j);
    j.deadline = &held;
    j.takeTimeout(held);
    j.takeLog();

    EXPECT_EQ(j.take(CJob::evGo), 1);
    EXPECT_EQ(j.takeLog(), (Log{"exit 9", "act 9"}));
}

namespace {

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
    const char* failed = "Assertion failed! \\(";
    EXPECT_DEATH(buildTable({{0}, {2, 1}, {1, 0}}, {}), failed);             // a child before its parent
    EXPECT_DEATH(buildTable({{0}, {1, 0}}, {{1, 2801, {}, {}, 5}}), failed);  // a target not listed
    // A default transition to a state outside the composite.
    EXPECT_DEATH(buildTable({{0}, {1, 0}, {2, 0}}, {{1, OXF::OMDefault, {}, {}, 2}}), failed);
    buildTable({{0}, {1, 0}, {2, 1}}, {{1, OXF::OMDefault, {}, {}, 2}, {2, 2801, {}, {}, 1}});
}
