// A receiver made while another thread sends its class: it is offered nothing before it is
// whole, and from then on gets every message as it asked for them.
#include <functional>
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

// Two direct receivers in one object; its own destructor has the other thread send both
// classes and notes every message that still reaches it while its parts are taken apart.
class LeavingProbe : public CMsgTSTNumber::CMsgTSTNumberReceiver, public CMsgTSTState::CMsgTSTStateReceiver {
public:
    explicit LeavingProbe(std::function<void()> sendBoth) : m_sendBoth(std::move(sendBoth))
    {
        CMsgTSTNumber::CMsgTSTNumberReceiver::setDirectDelivery(true);
        CMsgTSTState::CMsgTSTStateReceiver::setDirectDelivery(true);
    }
    ~LeavingProbe() override
    {
        m_dying = true;
        m_sendBoth();
    }
    void receive(const CMsgTSTNumber&) override
    {
        if (m_dying) ++late;
    }
    void receive(const CMsgTSTState&) override
    {
        if (m_dying) ++late;
    }

    static inline std::atomic<int> late{0};

private:
    std::function<void()> m_sendBoth;
    std::atomic<bool> m_dying{false};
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

TEST_F(ReceiverConstructionTest, AWholeReceiverLeavesEveryChannelBeforeItsPartsAreTakenApart)
{
    MSGI::IMsgChannel::startMessaging();
    Worker sending = worker("Sender");
    Worker receiving = worker("Receiver");
    auto& numbers = makeOn<CMsgTSTNumber::CMsgTSTNumberSender>(sending);
    auto& states = makeOn<CMsgTSTState::CMsgTSTStateSender>(sending);
    const auto sendBoth = [&] {
        sending.run([&] {
            numbers.send(1);
            states.send(2);
        });
    };
    LeavingProbe::late = 0;
    std::unique_ptr<LeavingProbe> probe;
    receiving.run([&] { probe = MSGI::makeWhole<LeavingProbe>(sendBoth); });
    receiving.run([&] { probe.reset(); });
    EXPECT_EQ(LeavingProbe::late.load(), 0);
    EXPECT_EQ(CMsgTSTNumber::getReceiverCount(), 0);
    EXPECT_EQ(CMsgTSTState::getReceiverCount(), 0);
}
