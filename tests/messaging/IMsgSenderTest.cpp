// Delivery of typed messages between worker threads of the thread manager.
#include <atomic>
#include <functional>
#include <latch>
#include <thread>

#include "MessagingTesting.h"

using namespace messaging_testing;

namespace {

class IMsgSenderTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
    }
};

using NumberSender = CMsgTSTNumber::CMsgTSTNumberSender;

}  // namespace

TEST_F(IMsgSenderTest, SerialNumbersIncreaseAndTheHandlerRunsOnTheReceiversThread)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& probe = makeOn<NumberProbe>(b);

    std::vector<std::uint32_t> serials;
    a.run([&] {
        // send returns the serial number its message was given, kept here to match against what
        // the receiver saw.
        for (std::int32_t n = 1; n <= 5; ++n) serials.push_back(sender.send(n));
    });
    ASSERT_TRUE(probe.waitFor(5));

    for (std::size_t i = 1; i < serials.size(); ++i) EXPECT_GT(serials[i], serials[i - 1]);
    const std::vector<Receipt> receipts = probe.receipts();
    ASSERT_EQ(receipts.size(), 5u);
    for (std::size_t i = 0; i < receipts.size(); ++i) {
        EXPECT_EQ(receipts[i].serial, serials[i]);
        EXPECT_EQ(receipts[i].number, std::int32_t(i + 1));
        EXPECT_EQ(receipts[i].threadId, b.id());
    }
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(sender.getThread(), a.thread);
    EXPECT_EQ(probe.getThread(), b.thread);
    EXPECT_EQ(probe.getReceiverName(), "messaging_testing::NumberProbe");
    EXPECT_EQ(sender.getSenderName(), "MSGI::TMsgSender<messaging_testing::CMsgTSTNumber>");
}

TEST_F(IMsgSenderTest, AReceiverOnTheSendersThreadIsCalledOnlyAfterTheSendingHandlerHasReturned)
{
    Worker a = worker("A");
    auto& sender = makeOn<NumberSender>(a);
    auto& probe = makeOn<NumberProbe>(a);
    std::atomic<bool> sendingHandlerDone{false};
    bool handlerSawItDone = false;
    probe.onReceive = [&](const CMsgTSTNumber&) { handlerSawItDone = sendingHandlerDone.load(); };

    // Starts at a value the count cannot reach here, so that a reading that was never stored would
    // fail the check for 0.
    std::size_t seenInsideSend = 99;
    bool taken = false;
    a.run([&] {
        CMsgTSTNumber* message = CMsgTSTNumber::create(true, 7);
        sender.sendMessage(*message, nullptr, &taken);
        seenInsideSend = probe.count();
        sendingHandlerDone = true;
    });
    ASSERT_TRUE(probe.waitFor(1));

    EXPECT_TRUE(taken);
    EXPECT_EQ(seenInsideSend, 0u);
    EXPECT_TRUE(handlerSawItDone);
    EXPECT_EQ(probe.receipts()[0].threadId, a.id());
}

TEST_F(IMsgSenderTest, ADirectReceiverIsCalledInsideSendOnTheSendersThread)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& probe = makeOn<NumberProbe>(b);
    // From here on the handler runs on the caller's thread, so the count read right after send
    // must already be 1, with no waiting.
    probe.setDirectDelivery(true);

    std::size_t seenAfterSend = 0;
    a.run([&] {
        sender.send(std::int32_t(3));
        seenAfterSend = probe.count();
    });

    EXPECT_EQ(seenAfterSend, 1u);
    EXPECT_EQ(probe.receipts()[0].threadId, a.id());
    // Back to queued delivery on its own thread.
    probe.setDirectDelivery(false);
    a.run([&] { sender.send(std::int32_t(4)); });
    ASSERT_TRUE(probe.waitFor(2));
    EXPECT_EQ(probe.receipts()[1].threadId, b.id());
}

TEST_F(IMsgSenderTest, AnObjectReceivesWhatItSendsUnlessItsReceiverIsPairedWithThatSender)
{
    Worker a = worker("A");
    auto& peer = makeOn<NumberPeer>(a);
    auto& other = makeOn<NumberSender>(a);

    // The peer is sender and receiver in one object, and the qualified name picks the send of its
    // sender part. Unpaired, it gets its own number 1 back.
    a.run([&] { peer.CMsgTSTNumber::CMsgTSTNumberSender::send(std::int32_t(1)); });
    ASSERT_TRUE(peer.waitFor(1));

    // Pairing filters by the sending object, not by the thread: other sends from the same worker,
    // and its 3 still arrives.
    peer.setPairedSender(&peer);
    a.run([&] {
        peer.CMsgTSTNumber::CMsgTSTNumberSender::send(std::int32_t(2));  // skipped
        other.send(std::int32_t(3));
    });
    ASSERT_TRUE(peer.waitFor(2));
    // The wait ends at the second receipt; the flush lets a wrongly queued third one show up
    // before the count is checked.
    a.flush();
    const std::vector<Receipt> receipts = peer.receipts();
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[0].number, 1);
    EXPECT_EQ(receipts[1].number, 3);
}

TEST_F(IMsgSenderTest, AnAddressedMessageReachesOnlyItsAddresseeAndOnlyWhenSubscribed)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& first = makeOn<NumberProbe>(b);
    auto& second = makeOn<NumberProbe>(b);

    bool taken = false;
    a.run([&] {
        // The 5 is sent while second is on the channel and must arrive whether or not B has
        // handled it before the next line unsubscribes. The 6 comes after that and finds no one,
        // so taken stays false.
        sender.sendTo(second, std::int32_t(5));
        second.unsubscribe();
        sender.sendMessage(*CMsgTSTNumber::create(true, 6), &second, &taken);
    });
    b.flush();

    EXPECT_EQ(first.count(), 0u);
    ASSERT_EQ(second.count(), 1u);
    EXPECT_EQ(second.receipts()[0].number, 5);
    EXPECT_FALSE(taken);
}

TEST_F(IMsgSenderTest, SendersAndReceiversAreCountedFromConstructionToDestruction)
{
    Worker a = worker("A");
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 0);
    EXPECT_EQ(CMsgTSTNumber::getSenderCount(), 0);
    auto& sender = makeOn<NumberSender>(a);
    auto& probe = makeOn<NumberProbe>(a);
    makeOn<NumberProbe>(a);
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 2);
    EXPECT_EQ(CMsgTSTNumber::getSenderCount(), 1);

    probe.subscribe();  // once only
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 2);
    probe.unsubscribe();
    EXPECT_FALSE(probe.isSubscribed());
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 1);
    destroyOn(a, sender);
    // The probe had already left the channel, so its destruction must not lower the count a second
    // time: it stays at 1.
    destroyOn(a, probe);
    EXPECT_EQ(CMsgTSTNumber::getSenderCount(), 0);
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 1);
}

TEST_F(IMsgSenderTest, MessagesStillQueuedForADestroyedReceiverAreDroppedAndFreed)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& first = makeOn<NumberProbe>(b);
    NumberProbe* doomed = nullptr;
    // Made with plain new because the handler below deletes it, and after first, so that with
    // equal priority it stands behind it in the list.
    b.run([&] { doomed = new NumberProbe; });
    const std::uint32_t freeBefore = CMsgTSTNumber::getPool().getFreeCount();
    // The first receiver's handler deletes the other while that one's copy still waits.
    std::size_t receiversInHandler = 0;
    first.onReceive = [&](const CMsgTSTNumber&) {
        // Read before the delete, so it still counts both receivers: 2 here, 1 at the end. This
        // handler and doomed share thread B, so the delete cannot run into a handler of doomed.
        receiversInHandler = static_cast<std::size_t>(CMsgTSTNumber::getReceiverCount());
        delete doomed;
        doomed = nullptr;
    };

    a.run([&] { sender.send(std::int32_t(1)); });
    ASSERT_TRUE(first.waitFor(1));
    b.flush();

    EXPECT_EQ(receiversInHandler, 2u);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 1);
    EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), freeBefore);
}

// Holds a worker busy in a job of its own until released, so that what is sent meanwhile waits
// in its queue; the job may end with an action on the worker.
class BusyWorker {
public:
    // worker.run returns only when its job is over, so it is called from a thread of its own. The
    // constructor returns once the job has begun, so whatever is sent afterwards finds the worker
    // occupied.
    BusyWorker(Worker& worker, std::function<void()> atEnd)
        : m_thread([this, &worker, atEnd = std::move(atEnd)] {
              worker.run([&] {
                  m_started.count_down();
                  m_go.wait();
                  if (atEnd) atEnd();
              });
          })
    {
        m_started.wait();
    }
    ~BusyWorker() { release(); }
    void release()
    {
        // A second call, as when the destructor follows an explicit release, finds the thread
        // already joined and returns; counting the latch down again from 0 would be undefined. The
        // join also means that atEnd has finished when release returns.
        if (!m_thread.joinable()) return;
        m_go.count_down();
        m_thread.join();
    }

private:
    std::latch m_started{1};
    std::latch m_go{1};
    // Must stay the last member: members are initialised in the order of their declaration, and
    // the thread uses both latches as soon as it starts.
    std::thread m_thread;
};

// The first receiver a message is queued to gets the event the message carries, the others one
// of their own: either may be the one dropped with its destroyed receiver.
TEST_F(IMsgSenderTest, AQueuedMessageIsFreedWhenTheReceiverHoldingEitherKindOfQueueEntryIsDestroyed)
{
    for (const bool doomedFirst : {true, false}) {
        SCOPED_TRACE(doomedFirst ? "the destroyed receiver was offered the message first" : "second");
        Worker a = worker(doomedFirst ? "A1" : "A2");
        Worker b = worker(doomedFirst ? "B1" : "B2");
        Worker c = worker(doomedFirst ? "C1" : "C2");
        auto& sender = makeOn<NumberSender>(a);
        NumberProbe* doomed = nullptr;
        NumberProbe* keeper = nullptr;
        // The order of construction decides who is offered the message first, since receivers of
        // equal priority are kept in the order they were added.
        if (doomedFirst) c.run([&] { doomed = new NumberProbe; });
        b.run([&] { keeper = new NumberProbe; });
        if (!doomedFirst) c.run([&] { doomed = new NumberProbe; });
        // Kept outside the receiver so that it can still be read after the receiver is gone.
        std::atomic<int> doomedGot{0};
        doomed->onReceive = [&](const CMsgTSTNumber&) { ++doomedGot; };
        const std::uint32_t freeBefore = CMsgTSTNumber::getPool().getFreeCount();
        {
            // Deletes doomed on its own thread at the end of the job that holds C, so the message
            // queued meanwhile is still waiting when its receiver goes. The end of this scope
            // releases C and waits for the delete.
            BusyWorker busy(c, [&] {
                delete doomed;
                doomed = nullptr;
            });
            a.run([&] { sender.send(std::int32_t(1)); });
            ASSERT_TRUE(keeper->waitFor(1));
            EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), freeBefore - 1);  // still queued on C
        }
        c.flush();
        // The keeper's thread lets go of its entry once its handler has returned.
        b.flush();
        EXPECT_EQ(doomedGot.load(), 0);
        EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), freeBefore);
        b.run([&] { delete keeper; });
    }
}

TEST_F(IMsgSenderTest, AMessageSentAgainWhileItsFirstDeliveryStillWaitsArrivesTwiceAndIsFreedOnce)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& probe = makeOn<NumberProbe>(b);
    const std::uint32_t freeBefore = CMsgTSTNumber::getPool().getFreeCount();
    std::uint32_t serial = 0;
    {
        // With an empty action the job just holds B until the scope ends, so neither delivery can
        // start between the two sends.
        BusyWorker busy(b, {});
        a.run([&] {
            CMsgTSTNumber* message = CMsgTSTNumber::create(true, std::int32_t(5));
            serial = sender.sendMessage(*message);
            sender.sendMessage(*message);  // the first send's queue entry keeps it alive
        });
    }
    ASSERT_TRUE(probe.waitFor(2));
    b.flush();
    const std::vector<Receipt> receipts = probe.receipts();
    ASSERT_EQ(receipts.size(), 2u);
    // Sending the same message again gives it no new serial number: both receipts show the one the
    // first send returned.
    for (const Receipt& receipt : receipts) {
        EXPECT_EQ(receipt.serial, serial);
        EXPECT_EQ(receipt.number, 5);
    }
    // Two deliveries of one message give back one pool entry; a second release would leave the
    // count above the baseline.
    EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), freeBefore);
}

TEST_F(IMsgSenderTest, ASenderUsedOnAThreadTheManagerDoesNotKnowOrOnTheFrameworkMainThreadIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the second starts a thread in the child
    // Built on the test's thread ("Main" to the thread manager, no framework thread): it has no
    // thread until a send records one, and this send cannot.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            NumberSender sender;
            sender.send(std::int32_t(1));
        },
        "Assertion failed!.*IMsgSender.cpp");
    // Here the thread manager does know the thread, as it is registered first, and the send is
    // refused all the same because it is the framework's main thread.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            OXF::OMThread* main = OXF::getMainThread();
            OXF::start(true, 0);
            THM::CThreadMgr::instance().registerThread(main, "SYM");
            NumberSender sender;
            thread_manager_testing::OnThread onMain(main);
            onMain.run([&] { sender.send(std::int32_t(1)); });
        },
        "Assertion failed!.*IMsgSender.cpp");
}

TEST_F(IMsgSenderTest, ASenderBuiltOffTheWorkersRecordsTheThreadOfItsFirstSend)
{
    Worker a = worker("A");
    auto& probe = makeOn<NumberProbe>(a);
    NumberSender sender;
    // The test's own thread is no worker, so construction records nothing.
    EXPECT_EQ(sender.getThread(), nullptr);
    a.run([&] { sender.send(std::int32_t(1)); });
    EXPECT_EQ(sender.getThread(), a.thread);
    sender.send(std::int32_t(2));  // once recorded, any thread may send
    ASSERT_TRUE(probe.waitFor(2));
}

TEST_F(IMsgSenderTest, AReceiverBuiltOnAnUnknownThreadOrOnTheFrameworkMainThreadIsAFailedCheck)
{
    // GoogleTest restores its flags after each test, so the style is set again here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the second starts a thread in the child
    // Unlike a sender, a receiver needs its thread at construction, so building one is enough to
    // fail; nothing is sent.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            NumberProbe probe;
        },
        "Assertion failed!.*IMsgReceiverThread.cpp");
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            OXF::OMThread* main = OXF::getMainThread();
            OXF::start(true, 0);
            THM::CThreadMgr::instance().registerThread(main, "SYM");
            thread_manager_testing::OnThread onMain(main);
            onMain.run([] { NumberProbe probe; });
        },
        "Assertion failed!.*IMsgReceiverThread.cpp");
}

TEST_F(IMsgSenderTest, SetThreadMovesLaterDeliveriesAndRefusesTheMainThread)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& probe = makeOn<NumberProbe>(a);
    // Called from outside both workers and before the message is sent: the probe was built on A,
    // yet its handler must then run on B.
    probe.setThread(b.thread);
    EXPECT_EQ(probe.getThread(), b.thread);
    a.run([&] { sender.send(std::int32_t(1)); });
    ASSERT_TRUE(probe.waitFor(1));
    EXPECT_EQ(probe.receipts()[0].threadId, b.id());
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            probe.setThread(OXF::getMainThread());
        },
        "Assertion failed!.*IMsgReceiverThread.cpp");
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            probe.setThread(nullptr);
        },
        "Assertion failed!.*IMsgReceiverThread.cpp");
}
