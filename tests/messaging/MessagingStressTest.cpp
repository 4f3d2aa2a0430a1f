// Four senders and receivers on three threads, with receivers joining and leaving all the time:
// every message reaches each receiver that was subscribed when it was dispatched, exactly once
// and in dispatch order, and no other. Meant to run under ThreadSanitizer as well.
#include <map>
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
