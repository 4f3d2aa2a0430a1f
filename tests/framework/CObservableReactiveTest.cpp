/*
 * Checks the rows that the observables admin writes for reactive objects: OS thread id, class name
 * and active state. CToggle supplies a chart whose two leaf states read the owner's current event
 * and hand the change to CToggle::swap, while CSecond and CBare supply a chart without an active
 * leaf and no chart at all. The fixture's snapshot() serialises the table and decodes it again, so
 * the tests compare whole rows in order.
 */
#include <string>
#include <vector>

#include "framework/FrameworkTesting.h"
#include "framework/OXF/OMState.h"
#include "framework/TCSI/CObservableReactive.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"

namespace observable_testing {

struct evToggle : OXF::OMEventOf<2951> {};

class CToggle;

class CToggle_ROOT : public OXF::OMComponentState {
public:
    explicit CToggle_ROOT(CToggle& owner) : owner_(owner) {}
    int enterDefault() override;

private:
    CToggle& owner_;
};

// Idle and Busy swap on every evToggle.
class CToggle_Idle : public OXF::OMLeafState {
public:
    CToggle_Idle(CToggle& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    int takeEvent() override;

private:
    CToggle& owner_;
};

class CToggle_Busy : public OXF::OMLeafState {
public:
    CToggle_Busy(CToggle& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    int takeEvent() override;

private:
    CToggle& owner_;
};

class CToggle : public TCSI::CObservableReactive {
public:
    // OMReactive is a virtual base, so this most derived class has to initialise it. All three
    // states must exist before startBehavior(), because entering the root goes on to idle_.
    CToggle(OXF::OMThread* thread, bool start) : OMReactive(thread)
    {
        root_ = new CToggle_ROOT(*this);
        idle_ = new CToggle_Idle(*this, root_);
        busy_ = new CToggle_Busy(*this, root_);
        setRootState(root_);
        if (start) startBehavior();
    }
    ~CToggle() override
    {
        // The leaves were built with root_ as their parent, so they are deleted before it.
        delete busy_;
        delete idle_;
        delete root_;
    }

    int swap(OXF::OMState* from, OXF::OMState* to)
    {
        // The old state is left before the new one is entered, so the two are not active together.
        // The 1 becomes the result of takeEvent().
        from->exitState();
        to->enterDefault();
        return 1;
    }

    CToggle_ROOT* root_;
    CToggle_Idle* idle_;
    CToggle_Busy* busy_;
};

inline int CToggle_ROOT::enterDefault()
{
    enterState();
    // The root has no state of its own to rest in: after entering itself it passes on to Idle,
    // which is why a started toggle first reports CToggle_Idle.
    return owner_.idle_->enterDefault();
}

inline int CToggle_Idle::takeEvent()
{
    if (owner_.getCurrentEvent()->isTypeOf(evToggle::eventId)) return owner_.swap(this, owner_.busy_);
    // Events other than evToggle fall through to the base class and leave the state as it is.
    return OMLeafState::takeEvent();
}

inline int CToggle_Busy::takeEvent()
{
    if (owner_.getCurrentEvent()->isTypeOf(evToggle::eventId)) return owner_.swap(this, owner_.idle_);
    return OMLeafState::takeEvent();
}

// A second observable class, with a one-state chart.
class CSecond : public TCSI::CObservableReactive {
public:
    explicit CSecond(OXF::OMThread* thread) : OMReactive(thread)
    {
        // No leaf hangs below this root, so the chart has no active state to report even after
        // startBehavior().
        root_ = new OXF::OMComponentState();
        setRootState(root_);
        startBehavior();
    }
    ~CSecond() override { delete root_; }

private:
    OXF::OMComponentState* root_;
};

// An observable reactive without a statechart.
class CBare : public TCSI::CObservableReactive {
public:
    explicit CBare(OXF::OMThread* thread) : OMReactive(thread) {}
};

}  // namespace observable_testing

namespace {

using namespace observable_testing;
using testing_support::eventually;

struct Row {
    std::uint32_t threadId;
    std::string typeName;
    std::string state;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.threadId << ", " << row.typeName << ", " << row.state << "}";
}

class CObservableReactiveTest : public framework_testing::FrameworkTest {
protected:
    std::vector<Row> snapshot()
    {
        std::string bytes;
        {
            // The inner block destroys the writer before the bytes are read, as no flush is called
            // here.
            SERI::CBinaryBufferWriter writer(bytes);
            TCSI::CObservablesAdmin::instance().writeReactives(writer);
        }
        SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        std::vector<Row> rows;
        while (reader.hasMore()) {
            Row row{};
            // Fields carry no names, so the reads must keep the writer's order: id, class, state.
            reader.readULong(row.threadId);
            reader.readString(row.typeName);
            reader.readString(row.state);
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(CObservableReactiveTest, ANeverStartedReactiveSaysSo)
{
    make<CToggle>(startedThread("Toggle"), false);
    EXPECT_EQ(snapshot(), (std::vector<Row>{{0, "???", "not started"}}));
}

TEST_F(CObservableReactiveTest, AStartedReactiveShowsItsThreadItsClassAndItsActiveState)
{
    OXF::OMThread* thread = startedThread("Toggle");
    auto& toggle = make<CToggle>(thread, true);
    const std::uint32_t id = thread->getOSThreadId();
    EXPECT_EQ(snapshot(), (std::vector<Row>{{id, "observable_testing::CToggle", "observable_testing::CToggle_Idle"}}));

    ASSERT_TRUE(toggle.send(new evToggle));
    // The event is handled on the toggle's own thread some time after send() returns, so the state
    // is polled rather than read once.
    EXPECT_TRUE(eventually([&] { return snapshot().at(0).state == "observable_testing::CToggle_Busy"; }));
}

TEST_F(CObservableReactiveTest, ClassNamesAreDistinctAndEntriesGoWithTheirObjects)
{
    OXF::OMThread* thread = startedThread("Observed");
    const std::uint32_t id = thread->getOSThreadId();
    // Allocated by hand so that it can be deleted in mid-test. It comes first, so an entry for it
    // would show up as row 0.
    auto* bare = new CBare(thread);  // no statechart: no entry
    make<CToggle>(thread, true);
    {
        CSecond second(thread);
        // A root without an active state counts as not started.
        EXPECT_EQ(snapshot(), (std::vector<Row>{{id, "observable_testing::CToggle", "observable_testing::CToggle_Idle"},
                                                {id, "observable_testing::CSecond", "not started"}}));
    }
    // Leaving the block destroyed the CSecond, and its row went with it; only the toggle's is
    // left.
    EXPECT_EQ(snapshot().size(), 1u);
    delete bare;
    EXPECT_EQ(snapshot().size(), 1u);
}

}  // namespace
