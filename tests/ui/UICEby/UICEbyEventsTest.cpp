// The embroidery events: their ids, isTypeOf, the pooled design-changed event of which at most
// one is pending, the observer lists, the stop reasons and the package's trace channel.
#include "messaging/MessagingTesting.h"

#include <memory>
#include <set>

#include "messaging/MSBI/SimulatorMessages.h"
#include "ui/UICEby/IUIEbyCallbacks.h"
#include "ui/UICEby/StopReasons.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UICEby/UICEbyEvents.h"

using namespace UICEby;

namespace {

// Builds 53 events: 16 through single calls, mostly those with constructor arguments, and 37 from
// the list. The returned vector owns them. A newly introduced event has to be added here too, or
// the counts in the id test no longer agree.
std::vector<std::unique_ptr<OXF::OMEvent>> everyEventButDesignChanged()
{
    std::vector<std::unique_ptr<OXF::OMEvent>> events;
    auto add = [&events](OXF::OMEvent* event) { events.emplace_back(event); };
    add(new evUICEbyInitialize(nullptr));
    add(new evUICEbyDeInitialize(nullptr));
    add(new evUICEbyTerminate);
    add(new evUICEbyDispatchMsg(*new MSBI::CMsgSimKeyPressed(7)));
    add(new evUICEbyStart);
    add(new evUICEbyLoadDesign(nullptr, nullptr));
    add(new evUICEbySelectCatalogEntry(nullptr));
    add(new evUICEbySkipStitches(3));
    add(new evUICEbyWriteDesign(nullptr, nullptr));
    add(new evUICEbyUniqueEntryName("Design 1"));
    add(new evUICEbyStitchingStatus(1, 2, 0, 0, 3, 4));
    add(new evUICEbyStopLayerSelected(0, 1));
    add(new evUICEbyNearestStitchSelected(5, 2, -3));
    add(new evUICEbyAddBastingStitches(true));
    add(new evUICEbyResequenceColorLayers(false));
    add(new evUICEbyMode(6));
    // The element type is spelled out because the pointers have different classes, from which a
    // braced list could not deduce a common type.
    for (auto* e : std::initializer_list<OXF::OMEvent*>{
             new evUICEbyNewDesign, new evUICEbyStitchOut, new evUICEbyEditDesign, new evUICEbyAddDesign,
             new evUICEbyStitchingStarted, new evUICEbyStitchingStoppedByUser, new evUICEbyHoopAttached,
             new evUICEbyNoHoopAttached, new evUICEbyCheckDesignOutline, new evUICEbyCheckDesignTopLeft,
             new evUICEbyCheckDesignTopRight, new evUICEbyCheckDesignBottomLeft, new evUICEbyCheckDesignBottomRight,
             new evUICEbyHoopMovingNotAllowed, new evUICEbyStitchingStoppedLayerFinished,
             new evUICEbyStitchingStoppedBeginSecured, new evUICEbyStitchingStoppedDesignFinished, new evUICEbyEscape,
             new evUICEbySelectTestDesign, new evUICEbySelectDesignByNumber, new evUICEbyUndoSkipStitches,
             new evUICEbyOK, new evUICEbyMoveHoopToThreadingPosition, new evUICEbyAdjustThreadTension,
             new evUICEbySaveDesign, new evUICEbyDeleteDesign, new evUICEbyError, new evUICEbyThreadBreakage,
             new evUICEbyChangeThreadBrand, new evUICEbyStitchingStoppedNextStitchOutOfHoop, new evUICEbyHoopPosChanged,
             new evUICEbyChangeStitchSettings, new evUICEbyRemoveBastingStitches, new evUICEbyEndlessEbyFillHoop,
             new evUICEbyCheckDesignCenter, new evUICEbyHoopDataChanged, new evUICEbyStartShaper}) {
        add(e);
    }
    return events;
}

// Counts the events it takes, by id.
class EventSink : public OXF::OMReactive {
public:
    explicit EventSink(OXF::OMThread* thread) : OMReactive(thread) {}
    // Runs on the sink's own thread while the test may read from another, hence the lock around
    // the vector. The id is copied instead of the event pointer, as a pooled event goes back to
    // its pool after it is taken.
    int rootTakeEvent() override
    {
        const std::int16_t id = getCurrentEvent()->getId();
        std::lock_guard lock(mutex);
        taken.push_back(id);
        return 0;
    }
    // Returns a copy made under the lock, so the caller can compare it while further events
    // arrive.
    std::vector<std::int16_t> takenIds()
    {
        std::lock_guard lock(mutex);
        return taken;
    }

private:
    std::mutex mutex;
    std::vector<std::int16_t> taken;
};

class UICEbyEventsTest : public messaging_testing::MessagingTest {};

// Implements both observer interfaces with one shared counter, so the same object can be put in a
// hoop list and a design list and its total carries over from one to the other.
struct Counting : IUIEbyHoopCB, IUIEbyDesignCB {
    void hoopPosChanged() override { ++calls; }
    void designChanged(bool, std::int32_t) override { ++calls; }
    int calls = 0;
};

}  // namespace

TEST(UICEbyEventIdsTest, TheFiftyFourIdsRunWithoutGapsAndEachEventKnowsOnlyItsOwn)
{
    std::vector<std::int16_t> ids;
// The event list macro applies this to each event name, which collects the id constants in the
// order of the list. Inserting a name in the middle therefore shifts the later ids and breaks the
// fixed values checked below.
#define QEL_TEST_ID(name) ids.push_back(kevUICEby##name);
    QEL_UICEBY_EVENTS(QEL_TEST_ID)
#undef QEL_TEST_ID
    ASSERT_EQ(ids.size(), 54U);
    // Index 0 must be 11201 and index 53 must be 11254. The two named checks after the loop pin
    // index 15 and index 52, so that two names swapped at those places are noticed although the
    // numbers still run on.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], 11201 + static_cast<int>(i));
    EXPECT_EQ(kevUICEbyDesignChanged, 11216);
    EXPECT_EQ(kevUICEbyHoopDataChanged, 11253);

    const auto events = everyEventButDesignChanged();
    ASSERT_EQ(events.size(), 53U);
    std::set<std::int16_t> seen;
    for (const auto& event : events) {
        const std::int16_t own = event->getId();
        seen.insert(own);
        // The range reaches one id beyond each end of 11201 to 11254. Each event has to answer
        // true exactly once in these 56 questions, which also rules out a match on a neighbouring
        // or unassigned id.
        for (std::int16_t id = 11200; id <= 11255; ++id) EXPECT_EQ(event->isTypeOf(id), id == own) << own << " " << id;
    }
    // A set of 53 different ids from 53 events means that no two events share one. As the
    // design-changed id is absent, the events cover the remaining ids completely.
    EXPECT_EQ(seen.size(), 53U);
    EXPECT_EQ(seen.count(kevUICEbyDesignChanged), 0U);
}

TEST_F(UICEbyEventsTest, TwoDesignChangesBeforeTheQueueRunsGiveOneEventFromItsPool)
{
    messaging_testing::Worker ui = worker("UIT");
    auto& sink = makeOn<EventSink>(ui, ui.thread);
    // The pending state belongs to the event class and not to the sink, so one left over from
    // elsewhere would make the first post below return false.
    ASSERT_FALSE(evUICEbyDesignChanged::isPending());
    // The pool is shared as well, so later checks compare with this starting count instead of with
    // zero.
    const std::uint32_t usedBefore = evUICEbyDesignChanged::getPool().getUsedCount();
    // Both on the display thread, in one step, before the sink takes anything.
    bool first = false;
    bool second = false;
    // The sink lives on this same thread and cannot run until the step ends. Posting in two
    // separate steps could let it take the first event in between, and the second post would then
    // rightly succeed.
    ui.run([&] {
        first = evUICEbyDesignChanged::post(sink);
        second = evUICEbyDesignChanged::post(sink);
        EXPECT_EQ(evUICEbyDesignChanged::getPool().getUsedCount(), usedBefore + 1);
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    // Waits for the queue to be worked off. Only then are the taken ids, the pending state and the
    // pool count settled.
    ui.flush();
    EXPECT_EQ(sink.takenIds(), (std::vector<std::int16_t>{kevUICEbyDesignChanged}));
    EXPECT_FALSE(evUICEbyDesignChanged::isPending());
    EXPECT_EQ(evUICEbyDesignChanged::getPool().getUsedCount(), usedBefore);
    // Once taken, the next change makes a new one.
    ui.run([&] { EXPECT_TRUE(evUICEbyDesignChanged::post(sink)); });
    ui.flush();
    EXPECT_EQ(sink.takenIds().size(), 2U);
    EXPECT_EQ(evUICEbyDesignChanged::getPool().getStatistics().count, 8U);
}

TEST(UICEbyObserverListTest, AnObserverAddedTwiceIsCalledOnceAndInTheOrderOfAdding)
{
    CUICEbyObserverList<IUIEbyHoopCB> hoops;
    Counting a;
    Counting b;
    EXPECT_TRUE(hoops.add(&a));
    EXPECT_TRUE(hoops.add(&b));
    // Both a duplicate and a null pointer are refused with false, and neither may show up in the
    // order recorded below.
    EXPECT_FALSE(hoops.add(&a));
    EXPECT_FALSE(hoops.add(nullptr));
    std::vector<Counting*> order;
    hoops.forEach([&](IUIEbyHoopCB& cb) {
        cb.hoopPosChanged();
        order.push_back(static_cast<Counting*>(&cb));
    });
    EXPECT_EQ(order, (std::vector<Counting*>{&a, &b}));
    EXPECT_EQ(a.calls, 1);
    // One that leaves while the list is being called is not called afterwards.
    hoops.forEach([&](IUIEbyHoopCB& cb) {
        // Removal happens inside the callback for a, before b has had its turn. The list must
        // therefore tolerate a change during its own loop: a rises from 1 to 2, while b stays at
        // 1.
        hoops.remove(&b);
        cb.hoopPosChanged();
    });
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 1);
    CUICEbyObserverList<IUIEbyDesignCB> designs;
    // If the second add were accepted, the counter would go from 2 to 4 instead of 3.
    designs.add(&a);
    designs.add(&a);
    designs.forEach([](IUIEbyDesignCB& cb) { cb.designChanged(true, 0); });
    EXPECT_EQ(a.calls, 3);
}

TEST(UICEbyStopReasonsTest, StopReasonsZeroToSixMapAndSevenRaisesNone)
{
    // The first three members are the arguments of stopReactionOf, the last two the expected
    // reaction. Where no event is to be raised, the expected id is 0.
    struct Row {
        std::int32_t reason;
        bool lastLayer;
        bool laterInside;
        EStopOutcome outcome;
        std::int16_t id;
    };
    // For reasons 0 and 1 the last-layer flag decides between layer finished and design finished.
    // For reason 5 the later-inside flag decides: true gives next stitch out of hoop, false gives
    // design finished. Reason 6 asks the user and has no event. The values 7 and -1 lie just
    // outside the known range on either side and give no reaction.
    const Row rows[] = {
        {0, false, false, EStopOutcome::kEvent, kevUICEbyStitchingStoppedLayerFinished},
        {0, true, false, EStopOutcome::kEvent, kevUICEbyStitchingStoppedDesignFinished},
        {1, false, true, EStopOutcome::kEvent, kevUICEbyStitchingStoppedLayerFinished},
        {1, true, true, EStopOutcome::kEvent, kevUICEbyStitchingStoppedDesignFinished},
        {2, false, false, EStopOutcome::kEvent, kevUICEbyStitchingStoppedBeginSecured},
        {3, true, true, EStopOutcome::kEvent, kevUICEbyStitchingStoppedByUser},
        {4, false, false, EStopOutcome::kEvent, kevUICEbyThreadBreakage},
        {5, false, true, EStopOutcome::kEvent, kevUICEbyStitchingStoppedNextStitchOutOfHoop},
        {5, false, false, EStopOutcome::kEvent, kevUICEbyStitchingStoppedDesignFinished},
        {6, false, false, EStopOutcome::kAskUser, 0},
        {7, false, false, EStopOutcome::kNone, 0},
        {-1, false, false, EStopOutcome::kNone, 0},
    };
    for (const Row& row : rows) {
        const SStopReaction reaction = stopReactionOf(row.reason, row.lastLayer, row.laterInside);
        EXPECT_EQ(reaction.outcome, row.outcome) << row.reason;
        EXPECT_EQ(reaction.eventId, row.id) << row.reason;
    }
}

TEST(UICEbyTraceChannelTest, TheChannelIsNamedAfterThePackageAndShowsWarnings)
{
    EXPECT_STREQ(UICEby::traceChannel().getName(), "UICEby");
    EXPECT_EQ(UICEby::traceChannel().getLevel(), TCSI::Level::Warning);
}
