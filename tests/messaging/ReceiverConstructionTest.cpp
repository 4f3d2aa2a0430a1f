// A receiver made while another thread sends its class: it is offered nothing before it is
// whole, and from then on gets every message as it asked for them.
#include <thread>

#include "MessagingTesting.h"

using namespace messaging_testing;

namespace {

// Asks for direct delivery in its constructor, then keeps the constructor open while the
// sender delivers 50 more messages; notes every offer and receipt that comes before its
// constructor has ended.
class DirectNumberProbe : public CMsgTSTNumber::CMsgTSTNumberReceiver {
public:
    DirectNumberProbe() : TMsgReceiver(NotSubscribed{})
    {
        setDirectDelivery(true);
        const int seen = CMsgTSTNumber::deliverRuns.load();
        delivered = eventually([&] { return CMsgTSTNumber::deliverRuns.load() >= seen + 50; });
        m_built = true;
    }
    bool accept(const MSGI::IMessage& message) const override
    {
        if (!m_built.load()) ++early;
        return IMsgReceiver::accept(message);
    }
    void receive(const CMsgTSTNumber&) override
    {
        if (!m_built.load()) ++early;
        if (currentThreadId() != senderThreadId.load()) ++queued;
        ++received;
    }

    bool delivered = false;
    mutable std::atomic<int> early{0};
    std::atomic<int> queued{0};
    std::atomic<int> received{0};
    static inline std::atomic<std::uint32_t> senderThreadId{0};

private:
    std::atomic<bool> m_built{false};
};

class ReceiverConstructionTest : public MessagingTest {};

}  // namespace

TEST_F(ReceiverConstructionTest, ADirectReceiverMadeWhileItsClassIsSentIsOfferedNothingBeforeItIsWhole)
{
    MSGI::IMsgChannel::startMessaging();
    Worker sending = worker("Sender");
    Worker receiving = worker("Receiver");
    auto& sender = makeOn<CMsgTSTNumber::CMsgTSTNumberSender>(sending);
    DirectNumberProbe::senderThreadId = sending.id();

    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    std::thread driver([&] {
        sending.run([&] {
            for (std::int32_t n = 0; !stop.load(); ++n) {
                sender.send(n);
                std::this_thread::yield();
            }
        });
        stopped = true;
    });

    std::unique_ptr<DirectNumberProbe> probe;
    for (int round = 0; round < 5; ++round) {
        receiving.run([&] { probe = MSGI::makeSubscribed<DirectNumberProbe>(); });
        EXPECT_TRUE(probe->delivered);
        const int received = probe->received.load();
        EXPECT_TRUE(eventually([&] { return probe->received.load() >= received + 50; }));
        EXPECT_EQ(probe->early.load(), 0);
        EXPECT_EQ(probe->queued.load(), 0);
        EXPECT_TRUE(probe->isSubscribed());
        // Off the channel before it goes, so that no offer meets it half-destroyed.
        receiving.run([&] {
            probe->unsubscribe();
            probe.reset();
        });
    }
    stop = true;
    testing_support::joinWhen(driver, [&] { return stopped.load(); });
}
