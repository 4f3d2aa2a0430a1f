// Channels: holding before messaging starts, sticky messages, pool use and traces.
#include "MessagingTesting.h"
#include "messaging/MSGI/CMsgValue.h"
#include "support/TraceTestSupport.h"

using namespace messaging_testing;
using testing_support::captureStdout;

namespace {

using NumberSender = CMsgTSTNumber::CMsgTSTNumberSender;
using StateSender = CMsgTSTState::CMsgTSTStateSender;

class StateProbe : public CMsgTSTState::CMsgTSTStateReceiver {
public:
    void receive(const CMsgTSTState& message) override
    {
        std::lock_guard lock(mutex);
        states.push_back(message.getState());
    }
    // Guards states, which receive fills while it runs on a worker; the tests read the list after
    // flushing that worker.
    std::mutex mutex;
    std::vector<std::int32_t> states;
};

class IMsgChannelTest : public MessagingTest {};

// Reduces the receipts to their numbers in order of arrival, so one comparison checks count, order
// and content.
std::vector<std::int32_t> numbers(const std::vector<Receipt>& receipts)
{
    std::vector<std::int32_t> out;
    for (const Receipt& r : receipts) out.push_back(r.number);
    return out;
}

}  // namespace

TEST_F(IMsgChannelTest, MessagesSentBeforeMessagingStartsArriveAfterItInSendOrder)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& stateSender = makeOn<StateSender>(a);
    auto& probe = makeOn<NumberProbe>(b);
    auto& states = makeOn<StateProbe>(b);

    // Starts as false, so the true expected below must have been written by the send, although the
    // message itself is still held back.
    bool taken = false;
    a.run([&] {
        sender.send(std::int32_t(1));
        stateSender.send(std::int32_t(10));
        sender.sendMessage(*CMsgTSTNumber::create(true, 2), nullptr, &taken);
        sender.send(std::int32_t(3));
    });
    // Lets B work off whatever may have been queued for it; without this a count of 0 could just
    // mean that B had not got to it yet.
    b.flush();
    EXPECT_FALSE(MSGI::IMsgChannel::isMessagingStarted());
    EXPECT_EQ(probe.count(), 0u);
    EXPECT_EQ(CMsgTSTNumber::deliverRuns, 0);  // deliver runs only when dispatched again
    EXPECT_TRUE(taken);                         // the class has a receiver

    a.run([] { MSGI::IMsgChannel::startMessaging(); });
    ASSERT_TRUE(probe.waitFor(3));
    b.flush();
    EXPECT_EQ(numbers(probe.receipts()), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(states.states, (std::vector<std::int32_t>{10}));
    // Counts the three numbers only; the state message is of another class.
    EXPECT_EQ(CMsgTSTNumber::deliverRuns, 3);

    // Idempotent; afterwards delivery is immediate.
    MSGI::IMsgChannel::startMessaging();
    a.run([&] { sender.send(std::int32_t(4)); });
    ASSERT_TRUE(probe.waitFor(4));
    b.flush();
    // The list also shows that the second start replayed nothing: 1 to 3 appear once.
    EXPECT_EQ(numbers(probe.receipts()), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(CMsgTSTNumber::deliverRuns, 4);
}

TEST_F(IMsgChannelTest, ADirectHandlerMaySendDuringTheReplayAndItsMessageComesLast)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& echo = makeOn<NumberPeer>(b);
    auto& probe = makeOn<NumberProbe>(b);
    // With direct delivery the handler runs inside the replay on the sending thread, so its own
    // sends happen while held messages are still waiting.
    echo.setDirectDelivery(true);
    echo.setPairedSender(&echo);
    // Only numbers below 10 are answered. The answers 10 and 20 are not, which keeps the echo from
    // going on without end.
    echo.onReceive = [&](const CMsgTSTNumber& m) {
        if (m.getNumber() < 10) echo.CMsgTSTNumber::CMsgTSTNumberSender::send(std::int32_t(m.getNumber() * 10));
    };
    // The echo's sender records its thread on the first send, which runs on A during the replay.
    a.run([&] {
        sender.send(std::int32_t(1));
        sender.send(std::int32_t(2));
        MSGI::IMsgChannel::startMessaging();
    });
    ASSERT_TRUE(probe.waitFor(4));
    b.flush();
    // The answer to 1 is sent before 2 has been replayed, yet it comes after it. Immediate
    // delivery would give 1, 10, 2, 20.
    EXPECT_EQ(numbers(probe.receipts()), (std::vector<std::int32_t>{1, 2, 10, 20}));
}

TEST_F(IMsgChannelTest, TheLastStickyMessageIsKeptAndHandedOutWithAFreshReference)
{
    Worker a = worker("A");
    auto& sender = makeOn<StateSender>(a);
    MSGI::IMsgChannel::startMessaging();
    EXPECT_TRUE(CMsgTSTState::getLastMessage().isNull());
    // Taken before the first send; the counts below are measured against it.
    const std::uint32_t freeBefore = CMsgTSTState::getPool().getFreeCount();

    a.run([&] {
        sender.send(std::int32_t(1));
        sender.send(std::int32_t(2));
    });
    {
        MMU::CRcPtrConst<CMsgTSTState> last = CMsgTSTState::getLastMessage();
        ASSERT_FALSE(last.isNull());
        EXPECT_EQ(last->getState(), 2);
        EXPECT_EQ(last->getRefCount(), 2);  // the channel's and this one
        // Two messages were sent but only one block is out: the second replaced the first in the
        // channel, and the first went back to the pool.
        EXPECT_EQ(CMsgTSTState::getPool().getFreeCount(), freeBefore - 1);

        // A newer message replaces it; the one held here lives on until released.
        a.run([&] { sender.send(std::int32_t(3)); });
        // The channel has let go of message 2, so this pointer is its only holder. Messages 2 and
        // 3 now take one block each.
        EXPECT_EQ(last->getRefCount(), 1);
        EXPECT_EQ(CMsgTSTState::getPool().getFreeCount(), freeBefore - 2);
    }
    // The end of the scope released message 2; the block still out is message 3, kept by the
    // channel.
    EXPECT_EQ(CMsgTSTState::getPool().getFreeCount(), freeBefore - 1);
    auto& probe = makeOn<StateProbe>(a);
    // The probe was made after the send and still finds the message.
    EXPECT_EQ(probe.getLastMessage()->getState(), 3);
}

TEST_F(IMsgChannelTest, PoolFreeCountsComeBackAfterTenThousandSends)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& sender = makeOn<NumberSender>(a);
    auto& stateSender = makeOn<StateSender>(a);
    auto& probe = makeOn<NumberProbe>(b);
    auto& states = makeOn<StateProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    // Both counts are read before the first send, while the channel does not yet keep a state
    // message.
    const std::uint32_t numbersFree = CMsgTSTNumber::getPool().getFreeCount();
    const std::uint32_t statesFree = CMsgTSTState::getPool().getFreeCount();

    constexpr int sends = 10000;
    a.run([&] {
        for (std::int32_t n = 0; n < sends; ++n) {
            sender.send(n);
            stateSender.send(n);
        }
    });
    ASSERT_TRUE(probe.waitFor(sends));
    // The wait covers the numbers only. The last state is sent after the last number, so B is
    // flushed before the states are counted.
    b.flush();
    EXPECT_EQ(states.states.size(), std::size_t(sends));
    EXPECT_EQ(CMsgTSTNumber::getPool().getFreeCount(), numbersFree);
    // The pools ran empty on the way (blocks from the heap then). Once quiet, a sticky message comes from the pool again and stays there.
    a.run([&] { stateSender.send(std::int32_t(sends)); });
    b.flush();
    // One block less than at the start: the channel keeps the last state for as long as no newer
    // one replaces it.
    EXPECT_EQ(CMsgTSTState::getPool().getFreeCount(), statesFree - 1);
    EXPECT_EQ(CMsgTSTState::getLastMessage()->getState(), sends);
}

TEST_F(IMsgChannelTest, NobodyTakingAMessageIsTracedAtLevelFourWithItsSerialNumber)
{
    Worker a = worker("A");
    auto& sender = makeOn<NumberSender>(a);
    MSGI::IMsgChannel::startMessaging();
    TCSI::CTraceChannel& trace = CMsgTSTNumber::getClassChannel().getTraceChannel();
    EXPECT_STREQ(trace.getName(), "CMsgTSTNumber");
    EXPECT_EQ(trace.getLevel(), TCSI::Level::Warning);

    std::uint32_t serial = 0;
    // Starts as true, so the false expected below must come from the send.
    bool taken = true;
    std::string out = captureStdout([&] { a.run([&] { sender.sendMessage(*CMsgTSTNumber::create(true, 1), nullptr, &taken); }); });
    EXPECT_EQ(out, "");  // off at the default level
    EXPECT_FALSE(taken);

    trace.setLevel(TCSI::Level::Info);
    out = captureStdout([&] { a.run([&] { serial = sender.send(std::int32_t(5)); }); });
    // The channel belongs to the class and outlives this test, so its level is put back before the
    // checks.
    trace.resetLevel();
    // Two lines under one serial number, the one send returned: first the message going out, then
    // the note that nobody took it. The sender is a plain one, so its template class is what gets
    // named.
    EXPECT_EQ(out, "CMsgTSTNumber/Info/Out> " + std::to_string(serial) +
                       " >>> MSGI::TMsgSender<messaging_testing::CMsgTSTNumber>" +
                       ": CMsgTSTNumber 0 Number=5\n" + "CMsgTSTNumber/Info/Default> " + std::to_string(serial) +
                       " No receiver!\n")
        << out;
}

TEST_F(IMsgChannelTest, TheSentLineNamesTheSendingClassAndTheMessageAsText)
{
    Worker a = worker("A");
    // A peer both sends and receives, so this message has a receiver and the line about a missing
    // one must not appear.
    auto& peer = makeOn<NumberPeer>(a);
    MSGI::IMsgChannel::startMessaging();
    TCSI::CTraceChannel& trace = CMsgTSTNumber::getClassChannel().getTraceChannel();
    trace.setLevel(TCSI::Level::Info);
    std::uint32_t serial = 0;
    const std::string out = captureStdout([&] {
        a.run([&] { serial = peer.CMsgTSTNumber::CMsgTSTNumberSender::send(std::int32_t(-7)); });
    });
    trace.resetLevel();
    // The line names NumberPeer, the class of the whole object, and not the sender base through
    // which send was called.
    EXPECT_EQ(out, "CMsgTSTNumber/Info/Out> " + std::to_string(serial) + " >>> messaging_testing::NumberPeer: " +
                       "CMsgTSTNumber 0 Number=-7\n");
    ASSERT_TRUE(peer.waitFor(1));
}

TEST_F(IMsgChannelTest, AChannelWithoutNameIsAFailedCheck)
{
    // The block runs in a child process, so clearing the trace controller does not reach the other
    // tests. The pattern is matched against what the child writes to stderr.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            MSGI::IMsgChannel channel(nullptr);
        },
        "Assertion failed!.*IMsgChannel.cpp");
}

TEST_F(IMsgChannelTest, AMessageOfAnotherClassOnASenderIsAFailedCheck)
{
    Worker a = worker("A");
    auto& sender = makeOn<NumberSender>(a);
    // The cast to the base reaches the send that takes any message, so the mismatch of classes can
    // only be found at run time.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            static_cast<MSGI::IMsgSender&>(sender).send(*CMsgTSTState::create(true, 1));
        },
        "Assertion failed!.*IMsgSender.cpp");
}
