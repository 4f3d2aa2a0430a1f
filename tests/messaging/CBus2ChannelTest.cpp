// The bridge between the bus and the typed test messages, as the bus manager runs it: each
// direction for the three bridged kinds, nothing echoed back, other kinds left alone, and
// nothing bridged once it has stopped.
#include "BusTesting.h"

#include "interfaces/SRCI/ServiceTestInterface.h"
#include "messaging/MSB/CBus2Channel.h"

using namespace bus_testing;

namespace {

// Records the values of the typed messages of all three classes that reach it.
class TypedProbe : public SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandReceiver,
                   public SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseReceiver,
                   public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedReceiver {
public:
    ~TypedProbe() override { leaveAll(); }

    void receive(const SRCI::CMsgSRCTestCommand& m) override { note(MSBI::kMsgSrcCommand, m.getCommand()); }
    void receive(const SRCI::CMsgSRCTestResponse& m) override { note(MSBI::kMsgSrcResponse, m.getResponse()); }
    void receive(const SRCI::CMsgSRCTestUserConfirmed& m) override
    {
        note(MSBI::kMsgSrcUserConfirmed, m.getConfirmation());
    }

    // (bus kind of the twin, value) in the order received.
    std::vector<std::pair<std::int32_t, std::int32_t>> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    void note(std::int32_t kind, std::int32_t value)
    {
        std::lock_guard lock(m_mutex);
        m_seen.emplace_back(kind, value);
    }

    std::mutex m_mutex;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_seen;
};

// Sends one typed message of each class.
class TypedSender : public SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandSender,
                    public SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender,
                    public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedSender {
public:
    void sendAs(std::int32_t kind, std::int32_t value)
    {
        if (kind == MSBI::kMsgSrcCommand) SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandSender::send(value);
        if (kind == MSBI::kMsgSrcResponse) SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender::send(value);
        if (kind == MSBI::kMsgSrcUserConfirmed) {
            SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedSender::send(value);
        }
    }
};

MSBI::IMsg* busMessage(std::int32_t kind, std::int32_t value)
{
    if (kind == MSBI::kMsgSrcCommand) return new MSBI::CMsgSrcCommand(value);
    if (kind == MSBI::kMsgSrcResponse) return new MSBI::CMsgSrcResponse(value);
    return new MSBI::CMsgSrcUserConfirmed(value);
}

std::int32_t valueOf(const MSBI::IMsg& m)
{
    switch (m.getKind()) {
    case MSBI::kMsgSrcCommand: return static_cast<const MSBI::CMsgSrcCommand&>(m).getCommand();
    case MSBI::kMsgSrcResponse: return static_cast<const MSBI::CMsgSrcResponse&>(m).getResponse();
    case MSBI::kMsgSrcUserConfirmed: return static_cast<const MSBI::CMsgSrcUserConfirmed&>(m).getConfirmation();
    default: return -1000;
    }
}

using Seen = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Each bridged kind with an ordinary value, an edge value and one outside its table, which
// the bridge passes on as it is.
const Seen kBridged = {{MSBI::kMsgSrcCommand, 0},       {MSBI::kMsgSrcCommand, 2},       {MSBI::kMsgSrcCommand, 7},
                       {MSBI::kMsgSrcResponse, 1},      {MSBI::kMsgSrcResponse, 4},      {MSBI::kMsgSrcResponse, -1},
                       {MSBI::kMsgSrcUserConfirmed, 0}, {MSBI::kMsgSrcUserConfirmed, 1}};

class Bus2ChannelTest : public BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        if (HasFatalFailure()) return;
        MSGI::IMsgChannel::startMessaging();
        tool = worker("Tool");
        probe = &makeOn<TypedProbe>(tool);
        sender = &makeOn<TypedSender>(tool);
        busSeen = &handler("watcher");
        for (std::int32_t kind : {MSBI::kMsgSrcCommand, MSBI::kMsgSrcResponse, MSBI::kMsgSrcUserConfirmed}) {
            busSeen->setAccepting(kind, true);
        }
        busSeen->onVisit = [this](const MSBI::IMsg& m) {
            std::lock_guard lock(m_busMutex);
            m_busValues.emplace_back(m.getKind(), valueOf(m));
        };
        ASSERT_TRUE(busSeen->subscribe(0));
    }
    // Until the bus, the bridge (on the bus thread) and the tool have handled everything,
    // through two rounds of bridging.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            flushBus();
            tool.flush();
        }
    }
    Seen busValues()
    {
        std::lock_guard lock(m_busMutex);
        return m_busValues;
    }
    MSB::CBus2Channel& bridge() { return *manager->getBridge(); }

    Worker tool{nullptr, nullptr};
    TypedProbe* probe = nullptr;
    TypedSender* sender = nullptr;
    RecordingHandler* busSeen = nullptr;

private:
    std::mutex m_busMutex;
    Seen m_busValues;
};

}  // namespace

TEST_F(Bus2ChannelTest, EachBridgedBusMessageIsSentTypedOnceWithItsValueAndNotPostedAgain)
{
    ASSERT_NE(manager->getBridge(), nullptr);
    EXPECT_TRUE(bridge().isStarted());
    for (const auto& [kind, value] : kBridged) bus->send(busMessage(kind, value));
    settle();
    EXPECT_EQ(probe->seen(), kBridged);
    EXPECT_EQ(busValues(), kBridged);
}

TEST_F(Bus2ChannelTest, EachTypedMessageIsPostedOnTheBusOnceWithItsValueAndNotSentTypedAgain)
{
    for (const auto& sent : kBridged) tool.run([&] { sender->sendAs(sent.first, sent.second); });
    settle();
    EXPECT_EQ(busValues(), kBridged);
    // The probe has only the originals: the bridge's own typed send of what it posted never
    // happens.
    EXPECT_EQ(probe->seen(), kBridged);
}

TEST_F(Bus2ChannelTest, OtherKindsAreNotTakenAndThePostedResponseUpdatesTheLastResponse)
{
    bus->send(new MSBI::CMsgPTStatus(82, true, MSBI::CMsgPTStatus::eStatusPassed));
    bus->send(new MSBI::CMsgEnterServiceMode(82));
    settle();
    EXPECT_TRUE(lines.waitFor("MSB", "MsgPTStatus Test: TestStartStopUnit  Enabled: True  Status: eStatusPassed: no handler"));
    EXPECT_TRUE(probe->seen().empty());

    // A response from the bus is the typed class's last response as well.
    bus->send(new MSBI::CMsgSrcResponse(MSBI::CMsgSrcResponse::eTestFailed));
    settle();
    EXPECT_EQ(SRCI::CMsgSRCTestResponse::getLastResponse(), SRCI::CMsgSRCTestResponse::eFailed);
}

TEST_F(Bus2ChannelTest, AStoppedBridgeIsOffTheBusAndTheChannelsAndBridgesNothing)
{
    const std::int32_t commandReceivers = SRCI::CMsgSRCTestCommand::getReceiverCount();
    busThread().run([&] { bridge().stop(); });
    EXPECT_FALSE(bridge().isStarted());
    EXPECT_EQ(SRCI::CMsgSRCTestCommand::getReceiverCount(), commandReceivers - 1);
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    tool.run([&] { sender->sendAs(MSBI::kMsgSrcResponse, 3); });
    settle();
    EXPECT_EQ(probe->seen(), (Seen{{MSBI::kMsgSrcResponse, 3}}));
    EXPECT_EQ(busValues(), (Seen{{MSBI::kMsgSrcCommand, 0}}));
    // Stopping twice and starting again are both harmless.
    busThread().run([&] {
        bridge().stop();
        EXPECT_TRUE(bridge().start());
        EXPECT_FALSE(bridge().start());
    });
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStep));
    settle();
    EXPECT_EQ(probe->seen(), (Seen{{MSBI::kMsgSrcResponse, 3}, {MSBI::kMsgSrcCommand, 1}}));
}
