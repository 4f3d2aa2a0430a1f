// Two statecharts on two threads exchange numbered events while a third sender feeds both: every
// receiver sees each sender's events in the order sent, always on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "FrameworkTesting.h"
#include "framework/OXF/OMState.h"

namespace {

// Together the two directions and the feed make 2 * (40000 + 10000) = 100000 events, the number in
// the test's name.
constexpr int peerEvents = 40000;  // each peer to the other
constexpr int feedEvents = 10000;  // the test thread to each peer
constexpr int feederId = 0;

struct evStart : OXF::OMEventOf<1101> {};
struct evContinue : OXF::OMEventOf<1102> {};
// The sequence starts at 0 for each sender and rises by one per event to a given receiver, which
// is what onNumber checks against.
struct evNumber : OXF::OMEventOf<1103> {
    evNumber(int sender, int sequence) : sender(sender), sequence(sequence) {}
    int sender;
    int sequence;
};

class CPeer;

// ROOT takes evNumber in every state; Idle -evStart-> Exchanging -[all sent and received]-> Done.
class CPeer_ROOT : public OXF::OMComponentState {
public:
    explicit CPeer_ROOT(CPeer& owner) : owner_(owner) {}
    int enterDefault() override;
    int takeEvent() override;

private:
    CPeer& owner_;
};

// Numbers can already arrive here: the other peer may have started and be sending before this one
// has taken its evStart. They are not lost, because ROOT counts them.
class CPeer_Idle : public OXF::OMLeafState {
public:
    CPeer_Idle(CPeer& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    int takeEvent() override;

private:
    CPeer& owner_;
};

class CPeer_Exchanging : public OXF::OMLeafState {
public:
    CPeer_Exchanging(CPeer& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    void enterState() override;
    void exitState() override;
    int takeEvent() override;

private:
    CPeer& owner_;
};

class CPeer_Done : public OXF::OMLeafState {
public:
    CPeer_Done(CPeer& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    void enterState() override;

private:
    CPeer& owner_;
};

// All handlers run on the peer's own thread, so sent_ and expected_ are plain members. The
// counters and the done flag are atomic because the test thread reads them while the peer is
// working.
class CPeer : public OXF::OMReactive {
public:
    // The order matters: ROOT's enterDefault goes through owner_.idle_, so the states must exist
    // and the root must be set before startBehavior.
    CPeer(int id, OXF::OMThread* thread) : OMReactive(thread), id_(id)
    {
        root_ = new CPeer_ROOT(*this);
        idle_ = new CPeer_Idle(*this, root_);
        exchanging_ = new CPeer_Exchanging(*this, root_);
        done_ = new CPeer_Done(*this, root_);
        setRootState(root_);
        startBehavior();
    }
    // The leaf states were built with a pointer to the root, so the root goes last.
    ~CPeer() override
    {
        delete done_;
        delete exchanging_;
        delete idle_;
        delete root_;
    }
    // Must be called before evStart is sent, since sendChunk uses peer_ without a null check.
    void setPeer(CPeer* peer) { peer_ = peer; }

    bool isDone() const { return done.load(); }
    int disorders() const { return disorders_.load(); }
    int foreignThreads() const { return foreignThreads_.load(); }
    int received() const { return received_.load(); }
    int refused() const { return refused_.load(); }

private:
    friend class CPeer_ROOT;
    friend class CPeer_Idle;
    friend class CPeer_Exchanging;
    friend class CPeer_Done;

    // The source is left before the target is entered. Entering Exchanging sends the first chunk,
    // so this handler already puts events in the other peer's queue.
    int idleToExchanging()
    {
        idle_->exitState();
        exchanging_->enterDefault();
        return 1;
    }
    int exchangingToDone()
    {
        exchanging_->exitState();
        done_->enterDefault();
        return 1;
    }
    int onNumber()
    {
        // The cast relies on ROOT's takeEvent having checked the event id first.
        const auto* number = static_cast<const evNumber*>(getCurrentEvent());
        // The map creates a missing entry as 0, so a sender's first event is expected to have
        // sequence 0 and no sender needs registering.
        int& expected = expected_[number->sender];
        if (number->sequence != expected) ++disorders_;
        // Expectation follows the event that came, so one gap counts once: after 0, 1, 3, 4 only
        // the 3 is a disorder, because 4 is expected next.
        expected = number->sequence + 1;
        if (OXF::getOSFactory()->getCurrentThreadId() != getThread()->getOSThreadId()) ++foreignThreads_;
        ++received_;
        return 1;
    }
    // Sends a chunk to the peer, then lets the queue move before the next chunk.
    int sendChunk()
    {
        // With 40000 events this makes 400 chunks of 100. A refused event still uses up its
        // sequence number, so it would also show as a gap at the receiver.
        for (int i = 0; i < 100 && sent_ < peerEvents; ++i) {
            if (!peer_->send(new evNumber(id_, sent_++))) ++refused_;
        }
        // The evContinue joins this peer's own queue behind what is already waiting there, so
        // incoming numbers are handled between chunks. After the 400th chunk sent_ equals
        // peerEvents and none is queued.
        if (sent_ < peerEvents && !send(new evContinue())) ++refused_;
        return 1;
    }
    // Both halves are needed, as either may finish first: 40000 sent by this peer, and 40000 from
    // the other plus 10000 from the feeder, 50000 in all, received.
    bool allExchanged() const { return sent_ == peerEvents && received_.load() == peerEvents + feedEvents; }

    int id_;
    CPeer* peer_ = nullptr;
    CPeer_ROOT* root_;
    CPeer_Idle* idle_;
    CPeer_Exchanging* exchanging_;
    CPeer_Done* done_;
    int sent_ = 0;
    std::map<int, int> expected_;
    std::atomic<int> received_{0};
    std::atomic<int> disorders_{0};
    std::atomic<int> foreignThreads_{0};
    std::atomic<int> refused_{0};
    std::atomic<bool> done{false};
};

int CPeer_ROOT::enterDefault()
{
    enterState();
    return owner_.idle_->enterDefault();
}

// The numbers are handled here without a state change, so no leaf state has to deal with them;
// other events go on to the base class.
int CPeer_ROOT::takeEvent()
{
    if (owner_.getCurrentEvent()->isTypeOf(evNumber::eventId)) return owner_.onNumber();
    return OMComponentState::takeEvent();
}

int CPeer_Idle::takeEvent()
{
    if (owner_.getCurrentEvent()->isTypeOf(evStart::eventId)) return owner_.idleToExchanging();
    return OMLeafState::takeEvent();
}

// The null configuration count is raised on entry and lowered in exitState; the two must stay
// paired. The first chunk goes out last, once the state has been entered.
void CPeer_Exchanging::enterState()
{
    owner_.incNullConfig();  // it has a completion transition
    OMLeafState::enterState();
    owner_.sendChunk();
}

void CPeer_Exchanging::exitState()
{
    owner_.decNullConfig();
    OMLeafState::exitState();
}

// A null event only leads to Done when the guard holds; otherwise it falls through to the base
// class and the state stays active.
int CPeer_Exchanging::takeEvent()
{
    const OXF::IOxfEvent* event = owner_.getCurrentEvent();
    if (event->isTypeOf(OXF::OMNullEventId) && owner_.allExchanged()) return owner_.exchangingToDone();
    if (event->isTypeOf(evContinue::eventId)) return owner_.sendChunk();
    return OMLeafState::takeEvent();
}

// The flag is set only after the guard saw every event sent and received, so a test that sees it
// true can read final counters.
void CPeer_Done::enterState()
{
    OMLeafState::enterState();
    owner_.done = true;
}

class EventExchangeTest : public framework_testing::FrameworkTest {};

}  // namespace

TEST_F(EventExchangeTest, OneHundredThousandEventsKeepEachSendersOrderAndTheirThreads)
{
    CPeer& left = make<CPeer>(1, startedThread("left"));
    CPeer& right = make<CPeer>(2, startedThread("right"));
    // Both links are made before either evStart, since a started peer sends to the other at once.
    left.setPeer(&right);
    right.setPeer(&left);

    ASSERT_TRUE(left.send(new evStart()));
    ASSERT_TRUE(right.send(new evStart()));
    // Each receiver keeps its own expectations, so the feeder can use the same sequence numbers
    // for both peers while they are busy with each other.
    for (int sequence = 0; sequence < feedEvents; ++sequence) {
        ASSERT_TRUE(left.send(new evNumber(feederId, sequence)));
        ASSERT_TRUE(right.send(new evNumber(feederId, sequence)));
    }

    ASSERT_TRUE(testing_support::eventually([&] { return left.isDone() && right.isDone(); }))
        << left.received() << " and " << right.received() << " received";
    for (const CPeer* peer : {&left, &right}) {
        EXPECT_EQ(peer->received(), peerEvents + feedEvents);
        EXPECT_EQ(peer->disorders(), 0);
        EXPECT_EQ(peer->foreignThreads(), 0);
        EXPECT_EQ(peer->refused(), 0);
    }
}

namespace {

constexpr int crowdSenders = 8;
constexpr int crowdEvents = 20000;  // from each sender
constexpr int ownEvery = 50;        // the receiver sends itself one event per this many taken

// Takes numbered events from the crowd and, now and then, one of its own: each sender's events
// (its own among them) must come in the order sent.
class CCrowdReceiver : public OXF::OMReactive {
public:
    // Indexes 0 to 7 belong to the crowd's threads and index 8, crowdSenders, to the receiver
    // itself, hence the extra element.
    explicit CCrowdReceiver(OXF::OMThread* thread) : OMReactive(thread), expected_(crowdSenders + 1, 0) {}
    // Overriding this takes events without any states. The event is cast without a check of its
    // id, so only evNumber may be sent to this object.
    int rootTakeEvent() override
    {
        const auto* number = static_cast<const evNumber*>(getCurrentEvent());
        if (number->sequence != expected_[number->sender]) ++disorders;
        expected_[number->sender] = number->sequence + 1;
        // Own events do not raise crowdReceived and so never trigger further ones; the exchange
        // ends after the crowd's last event and the own events it caused.
        if (number->sender == crowdSenders) {
            ++ownReceived;
        } else if (++crowdReceived % ownEvery == 0) {
            // Sent from inside the handler, on the receiver's thread, so ownSent needs no atomic.
            if (!send(new evNumber(crowdSenders, ownSent++))) ++refused;
        }
        return eventConsumed;
    }

    std::atomic<int> crowdReceived{0};
    std::atomic<int> ownReceived{0};
    std::atomic<int> disorders{0};
    std::atomic<int> refused{0};
    int ownSent = 0;

private:
    std::vector<int> expected_;
};

}  // namespace

TEST_F(EventExchangeTest, EightSendersAndTheReceiversOwnEventsKeepEachSendersOrder)
{
    CCrowdReceiver& receiver = make<CCrowdReceiver>(startedThread("crowd"));
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int sender = 0; sender < crowdSenders; ++sender) {
        // The sender number is captured by value because the loop changes it; the rest is captured
        // by reference, which holds as the threads are joined before these locals end.
        senders.emplace_back([&, sender] {
            for (int sequence = 0; sequence < crowdEvents; ++sequence) {
                if (!receiver.send(new evNumber(sender, sequence))) ++refused;
            }
        });
    }
    for (std::thread& sender : senders) sender.join();

    constexpr int crowdTotal = crowdSenders * crowdEvents;
    // Joining only means everything was queued, so the test waits for handling as well: 8 * 20000
    // = 160000 crowd events and 160000 / 50 = 3200 own ones.
    ASSERT_TRUE(testing_support::eventually(
        [&] { return receiver.crowdReceived.load() == crowdTotal && receiver.ownReceived.load() == crowdTotal / ownEvery; }))
        << receiver.crowdReceived.load() << " of the crowd's and " << receiver.ownReceived.load() << " own received";
    EXPECT_EQ(receiver.disorders.load(), 0);
    EXPECT_EQ(refused.load() + receiver.refused.load(), 0);
}
