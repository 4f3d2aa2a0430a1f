// Senders and receivers on many threads, with receivers joining, leaving, made and destroyed
// all the time: every message reaches each receiver that was subscribed when it was
// dispatched, exactly once and in dispatch order, and no other. Meant to run under
// ThreadSanitizer and AddressSanitizer as well.
#include <array>
#include <map>
#include <memory>
#include <thread>

#include "MessagingTesting.h"

using namespace messaging_testing;

namespace {

class LoadProbe;

// Who was subscribed at each dispatch, as the channel's receiver list said under its lock.
struct Ledger {
    std::map<const MSGI::IMsgReceiver*, std::vector<std::uint32_t>> expected;
};
Ledger* ledger = nullptr;

class CMsgTSTLoad : public MSGI::TMessage<CMsgTSTLoad> {
    QEL_MESSAGE(CMsgTSTLoad);

    CMsgTSTLoad() = default;
    explicit CMsgTSTLoad(std::int32_t number) : m_number(number) {}
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Number", m_number); }
    // Runs under the channel lock, as the list it is given is.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override
    {
        for (const MSGI::IMsgReceiver* receiver : receivers.getReceivers()) ledger->expected[receiver].push_back(getSession());
        return IMessage::deliver(receivers, addressee);
    }

private:
    std::int32_t m_number = 0;
};

QEL_DEFINE_MESSAGE(CMsgTSTLoad);

class LoadProbe : public CMsgTSTLoad::CMsgTSTLoadReceiver {
public:
    void receive(const CMsgTSTLoad& message) override
    {
        {
            std::lock_guard lock(mutex);
            serials.push_back(message.getSession());
        }
        ++received;
    }
    std::mutex mutex;
    std::vector<std::uint32_t> serials;
    static inline std::atomic<std::size_t> received{0};
};

class MessagingStressTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        ledger = &m_ledger;
        LoadProbe::received = 0;
        MSGI::IMsgChannel::startMessaging();
    }
    void TearDown() override
    {
        MessagingTest::TearDown();
        ledger = nullptr;
    }

    std::size_t expectedTotal()
    {
        OXF::OMResourceGuard guard(CMsgTSTLoad::getClassChannel().getMutex());
        std::size_t total = 0;
        for (const auto& [receiver, serials] : m_ledger.expected) total += serials.size();
        return total;
    }

    Ledger m_ledger;
};

}  // namespace

TEST_F(MessagingStressTest, EveryMessageReachesEachSubscribedReceiverExactlyOnceInOrder)
{
    constexpr int senderCount = 4;
    constexpr int messagesPerSender = 10000;
    constexpr int receiversPerThread = 2;

    std::vector<Worker> senders;
    std::vector<CMsgTSTLoad::CMsgTSTLoadSender*> senderObjects;
    for (int i = 0; i < senderCount; ++i) {
        senders.push_back(worker("Sender" + std::to_string(i)));
        senderObjects.push_back(&makeOn<CMsgTSTLoad::CMsgTSTLoadSender>(senders.back()));
    }
    std::vector<Worker> receiverThreads;
    std::vector<LoadProbe*> probes;
    for (int t = 0; t < 3; ++t) {
        receiverThreads.push_back(worker("Receiver" + std::to_string(t), 10 + 5 * t));
        for (int r = 0; r < receiversPerThread; ++r) probes.push_back(&makeOn<LoadProbe>(receiverThreads.back()));
    }

    std::atomic<int> sendersDone{0};
    std::atomic<std::size_t> round{0};
    std::vector<std::thread> drivers;
    for (int i = 0; i < senderCount; ++i) {
        drivers.emplace_back([&, i] {
            senders[i].run([&, i] {
                for (std::int32_t n = 0; n < messagesPerSender; ++n) {
                    // Half-way, the churn has had its rounds while messages were on the way,
                    // however the threads are scheduled.
                    if (n == messagesPerSender / 2) eventually([&] { return round.load() > 20; });
                    senderObjects[i]->send(n);
                }
            });
            ++sendersDone;
        });
    }
    // Churn: every receiver but the first leaves and joins again, over and over.
    while (sendersDone.load() < senderCount) {
        LoadProbe& probe = *probes[1 + round % (probes.size() - 1)];
        probe.unsubscribe();
        std::this_thread::yield();
        probe.subscribe();
        ++round;
    }
    for (std::thread& driver : drivers) driver.join();

    const std::size_t total = expectedTotal();
    ASSERT_TRUE(eventually([&] { return LoadProbe::received.load() >= total; }));
    for (Worker& thread : receiverThreads) thread.flush();
    EXPECT_EQ(LoadProbe::received.load(), total);
    EXPECT_GT(round.load(), 20u);

    OXF::OMResourceGuard guard(CMsgTSTLoad::getClassChannel().getMutex());
    EXPECT_EQ(m_ledger.expected[probes[0]].size(), std::size_t(senderCount * messagesPerSender));
    for (LoadProbe* probe : probes) {
        std::lock_guard lock(probe->mutex);
        EXPECT_EQ(probe->serials, m_ledger.expected[probe]);
    }
}

namespace {

// A number from one of the senders of the test below, with the sender's count.
class CMsgTSTSequence : public MSGI::TMessage<CMsgTSTSequence> {
    QEL_MESSAGE(CMsgTSTSequence);

    CMsgTSTSequence() = default;
    CMsgTSTSequence(std::int32_t sender, std::int32_t number) : m_sender(sender), m_number(number) {}
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Sender", m_sender);
        SERI::stream(c, "Number", m_number);
    }
    std::int32_t m_sender = 0;
    std::int32_t m_number = 0;
};

QEL_DEFINE_MESSAGE_POOL(CMsgTSTSequence, 256);

constexpr int kSequenceSenders = 8;

// Checks that each sender's numbers come in order; a steady one also that none is missing.
class SequenceProbe : public CMsgTSTSequence::CMsgTSTSequenceReceiver {
public:
    explicit SequenceProbe(bool steady) : CMsgTSTSequence::CMsgTSTSequenceReceiver(NotSubscribed{}), m_steady(steady) { m_next.fill(0); }
    void receive(const CMsgTSTSequence& message) override
    {
        std::int32_t& next = m_next[static_cast<std::size_t>(message.m_sender)];
        if (m_steady ? message.m_number != next : message.m_number < next) ++faults;
        next = message.m_number + 1;
        ++received;
    }
    std::atomic<int> faults{0};
    std::atomic<int> received{0};

private:
    const bool m_steady;
    std::array<std::int32_t, kSequenceSenders> m_next{};
};

}  // namespace

// Eight senders of one class to three receiving threads, while one receiving object after the
// other is made and destroyed on a fourth: nothing lost, nothing out of its sender's order,
// and no message reaches a receiver that is gone.
TEST_F(MessagingStressTest, EightSendersKeepTheirOrderWhileReceiversComeAndGo)
{
    constexpr int perSender = 5000;
    std::vector<Worker> senders;
    std::vector<CMsgTSTSequence::CMsgTSTSequenceSender*> senderObjects;
    for (int i = 0; i < kSequenceSenders; ++i) {
        senders.push_back(worker("Sender" + std::to_string(i)));
        senderObjects.push_back(&makeOn<CMsgTSTSequence::CMsgTSTSequenceSender>(senders.back()));
    }
    std::vector<Worker> receivers;
    std::vector<SequenceProbe*> steady;
    for (int t = 0; t < 3; ++t) {
        receivers.push_back(worker("Receiver" + std::to_string(t), 10 + 5 * t));
        steady.push_back(&makeOn<SequenceProbe>(receivers.back(), true));
        receivers.back().run([probe = steady.back()] { probe->subscribe(); });
    }
    Worker churn = worker("Churn");

    std::atomic<int> sendersDone{0};
    std::vector<std::thread> drivers;
    for (int i = 0; i < kSequenceSenders; ++i) {
        drivers.emplace_back([&, i] {
            senders[i].run([&, i] {
                for (std::int32_t n = 0; n < perSender; ++n) senderObjects[i]->send(i, n);
            });
            ++sendersDone;
        });
    }
    int made = 0;
    int churnFaults = 0;
    // Each one lives for a while on its thread, taking messages, and is destroyed while the
    // senders go on.
    while (sendersDone.load() < kSequenceSenders) {
        std::unique_ptr<SequenceProbe> probe;
        churn.run([&] { probe = MSGI::makeSubscribed<SequenceProbe>(false); });
        std::this_thread::yield();
        churn.run([&] {
            churnFaults += probe->faults.load();
            probe.reset();
        });
        ++made;
    }
    for (std::thread& driver : drivers) driver.join();

    for (SequenceProbe* probe : steady) {
        EXPECT_TRUE(eventually([&] { return probe->received.load() >= kSequenceSenders * perSender; }));
    }
    for (Worker& thread : receivers) thread.flush();
    for (SequenceProbe* probe : steady) {
        EXPECT_EQ(probe->received.load(), kSequenceSenders * perSender);
        EXPECT_EQ(probe->faults.load(), 0);
    }
    EXPECT_EQ(churnFaults, 0);
    EXPECT_GT(made, 0);
}
