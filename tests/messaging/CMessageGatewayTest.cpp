// The message gateway over the real link: typed messages as object XML from the tool to
// their receivers, refusals answered and traced, and subscriptions that stream messages back.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "SpdTesting.h"
#include "messaging/MGC/CMessageControllerMGR.h"
#include "messaging/MGC/CMessageGateway.h"
#include "messaging/MSGI/CMsgValue.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MGC/TraceChannel.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"

namespace {

using namespace spd_testing;
using MSGI::CMsgValue;

constexpr std::uint8_t gatewayId = MGC::CMessageGateway::protocolId;

// Built on the test's worker thread; keeps what it gets.
class ValueReceiver : public CMsgValue::CMsgValueReceiver {
public:
    void receive(const CMsgValue& message) override
    {
        std::lock_guard lock(mutex);
        values.emplace_back(message.getValueName(), message.getValue());
        if (!message.isFromOutside()) ++fromInside;
    }
    std::vector<std::pair<std::string, double>> received()
    {
        std::lock_guard lock(mutex);
        return values;
    }
    std::atomic<int> fromInside{0};

private:
    std::mutex mutex;
    std::vector<std::pair<std::string, double>> values;
};

class CMessageGatewayTest : public SpdTest {
protected:
    void SetUp() override
    {
        SpdTest::SetUp();
        CMsgValue::registerClass();
        MSGI::IMsgChannel::startMessaging();
        mgc = new MGC::CMessageControllerMGR;
        mgc->registerWithThreadMgr();
        mgcRunner = &make<thread_manager_testing::OnThread>(mgc->getThread());
        onMgc([&] {
            mgc->doCreateSubSystem();
            ASSERT_TRUE(mgc->doResolveRelations());
            mgc->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&steps)));
        });
        testRunner = &make<thread_manager_testing::OnThread>(registered("TST").getThread());
        ASSERT_TRUE(testRunner->run([&] {
            receiver = std::make_unique<ValueReceiver>();
            sender = std::make_unique<CMsgValue::CMsgValueSender>();
        }));
        connect(tool);
    }
    void TearDown() override
    {
        tool.close();
        ASSERT_TRUE(testRunner->run([&] {
            receiver.reset();
            sender.reset();
        }));
        onMgc([&] {
            mgc->doTerminate();
            delete mgc;
        });
        SpdTest::TearDown();
        MSGI::IMsgChannel::resetMessaging();
    }
    void onMgc(std::function<void()> action) { ASSERT_TRUE(mgcRunner->run(std::move(action))); }
    std::size_t subscriptions()
    {
        std::size_t count = 0;
        EXPECT_TRUE(mgcRunner->run([&] { count = mgc->getGateway()->getSubscriptionCount(); }));
        return count;
    }
    // The bytes of received messages that wait in the ports of the Main context.
    std::size_t receivedWaiting() { return manager->getMainContext()->getWaitingBytes(); }
    // One request and its reply.
    std::string request(const std::string& text)
    {
        EXPECT_TRUE(tool.sendMessage(gatewayId, text));
        return tool.readMessageOf(gatewayId).value_or("(no reply)");
    }

    MGC::CMessageControllerMGR* mgc = nullptr;
    thread_manager_testing::OnThread* mgcRunner = nullptr;
    thread_manager_testing::OnThread* testRunner = nullptr;
    std::unique_ptr<ValueReceiver> receiver;
    std::unique_ptr<CMsgValue::CMsgValueSender> sender;
    SpdClient tool;
};

const std::string valueText =
    "<CMsgValue ID=\"0 \"  VERSION=\"0 \">\r\n  <Name>\"x\"</Name>\r\n  <Value>2.5</Value>\r\n</CMsgValue>\r\n";

TEST_F(CMessageGatewayTest, AValueAsObjectXmlReachesItsReceiverAndIsAnsweredOk)
{
    EXPECT_EQ(mgc->getName(), "MGC");
    EXPECT_EQ(MGC::CMessageControllerMGR::getInstance(), nullptr);  // not installed here
    const std::string reply = request(valueText);
    EXPECT_EQ(reply.substr(0, 3), "OK ");
    EXPECT_EQ(reply.substr(reply.size() - 2), " 1");
    ASSERT_TRUE(eventually([&] { return !receiver->received().empty(); }));
    EXPECT_EQ(receiver->received(), (std::vector<std::pair<std::string, double>>{{"x", 2.5}}));
    EXPECT_TRUE(lines.waitFor("MGC", "CMsgValue from the peer sent as "));
    // The one-line form of the tool writers' guide.
    EXPECT_EQ(request("<CMsgValue ID=\"0 \"  VERSION=\"0 \"><Name>\"v\"</Name><Value>-1e3</Value></CMsgValue>").substr(0, 3), "OK ");
    ASSERT_TRUE(eventually([&] { return receiver->received().size() == 2; }));
    EXPECT_EQ(receiver->received()[1], (std::pair<std::string, double>{"v", -1000.0}));
    EXPECT_EQ(receiver->fromInside, 0);  // both marked as from outside
}

TEST_F(CMessageGatewayTest, RefusalsAreAnsweredAndTracedAndTheGatewayGoesOn)
{
    const std::string longName = "CMsg" + std::string(1000, 'Q');
    const struct {
        std::string request;
        std::string reply;
        const char* trace;
    } cases[] = {
        {"<CMsgNope ID=\"0\"/>", "ERROR unknown class CMsgNope", "message refused: unknown class CMsgNope"},
        {"<" + longName + ">", "ERROR unknown class " + longName.substr(0, 128), "message refused: unknown class CMsgQ"},
        {"<CMsgValue ID=\"0\"><Name>oops", "ERROR bad message CMsgValue", "message refused: its text does not read"},
        {"<>", "ERROR unknown class ", "message refused: unknown class "},
        {"hello", "ERROR bad request", "request refused"},
        {"", "ERROR bad request", "request refused"},
        {"SUBSCRIBE CMsgNope", "ERROR unknown class CMsgNope", "subscription refused: unknown class CMsgNope"},
        {"UNSUBSCRIBE CMsgNope", "ERROR unknown class CMsgNope", "unsubscription refused"},
        {"UNSUBSCRIBE ", "ERROR bad request", "request refused"},
        {"<CMsgValue ID=\"0 \"  VERSION=\"0 \"><Name>\"" + std::string(1024 * 1024, 'x') + "\"</Name></CMsgValue>",
         "ERROR request too long", "request refused: 1048636 bytes, above the limit of 1048576"},
    };
    for (const auto& c : cases) {
        lines.clear();
        EXPECT_EQ(request(c.request), c.reply) << c.request.substr(0, 100);
        EXPECT_TRUE(lines.waitFor("MGC", c.trace)) << c.request.substr(0, 100);
    }
    EXPECT_EQ(request(valueText).substr(0, 3), "OK ");
    ASSERT_TRUE(eventually([&] { return receiver->received().size() == 1; }));
}

TEST_F(CMessageGatewayTest, ASubscriptionStreamsLaterMessagesOfTheClassAsObjectXml)
{
    EXPECT_EQ(request("SUBSCRIBE CMsgValue"), "OK");
    EXPECT_EQ(request("SUBSCRIBE CMsgValue\r\n"), "OK");  // once is enough
    ASSERT_TRUE(testRunner->run([&] { sender->send(std::string("y"), 7.0); }));
    const std::optional<std::string> text = tool.readMessageOf(gatewayId);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->rfind("<CMsgValue ", 0), 0u) << *text;
    CMsgValue copy;
    SERI::CStringBufferReader reader(text->data(), static_cast<std::int32_t>(text->size()));
    SERI::CXML2ObjStreamer streamer(&reader);
    streamer.streamComplexType(copy);
    EXPECT_EQ(streamer.getState(), 1);
    EXPECT_EQ(copy.getValueName(), "y");
    EXPECT_EQ(copy.getValue(), 7.0);

    EXPECT_EQ(request("UNSUBSCRIBE CMsgValue"), "OK");
    ASSERT_TRUE(testRunner->run([&] { sender->send(std::string("z"), 1.0); }));
    // The next message of the gateway is the reply, not the value.
    EXPECT_EQ(request("hello"), "ERROR bad request");
    // The receiver in the program still gets it, on its own thread.
    EXPECT_TRUE(eventually([&] { return receiver->received().size() == 2u; }));
}

TEST_F(CMessageGatewayTest, SubscriptionsEndWhenThePeerLeaves)
{
    EXPECT_EQ(request("SUBSCRIBE CMsgValue"), "OK");
    EXPECT_EQ(subscriptions(), 1u);
    tool.close();
    ASSERT_TRUE(eventually([&] { return subscriptions() == 0; }));
    // Messages of the class meanwhile go nowhere and nothing fails.
    ASSERT_TRUE(testRunner->run([&] { sender->send(std::string("w"), 3.0); }));
    connect(tool);
    EXPECT_EQ(request(valueText).substr(0, 3), "OK ");
}

// A tool that leaves loses nothing of the gateway's; one that stops reading while its
// subscription streams on fills the link, and that loss is said once.
TEST_F(CMessageGatewayTest, ALossIsTracedOnlyWhenAMessageWasLost)
{
    const auto lossLines = [&] {
        std::size_t count = 0;
        for (const std::string& text : lines.texts("MGC")) count += text.find("messages to the peer lost") != std::string::npos;
        return count;
    };
    EXPECT_EQ(request("SUBSCRIBE CMsgValue"), "OK");
    tool.close();
    ASSERT_TRUE(eventually([&] { return subscriptions() == 0; }));
    connect(tool);
    EXPECT_EQ(request("SUBSCRIBE CMsgValue"), "OK");
    EXPECT_EQ(lossLines(), 0u);

    // The tool reads no more: 40 MiB of subscribed messages cannot all be queued.
    const std::string name(64 * 1024, 'n');
    ASSERT_TRUE(testRunner->run([&] {
        for (int i = 0; i < 640; ++i) sender->send(name, 1.0);
    }));
    ASSERT_TRUE(eventually([&] { return lossLines() != 0; }));
    EXPECT_EQ(lossLines(), 1u);
}

// Over 64 MiB of requests as fast as the socket takes them, while the tool reads: every one
// is answered, in order, and the link stays.
TEST_F(CMessageGatewayTest, ALoadAboveSixtyFourMebibytesIsAnsweredInOrderWithoutADrop)
{
    MGC::traceChannel().setLevel(TCSI::Level::Warning);  // no Info line per request
    // Blanks between the elements make each request about a kilobyte.
    const std::string one = "<CMsgValue ID=\"0 \"  VERSION=\"0 \">" + std::string(960, ' ') +
                            "<Name>\"x\"</Name><Value>1</Value></CMsgValue>";
    const std::string packets = packetsOf(gatewayId, one);
    const std::size_t count = (64u * 1024u * 1024u) / one.size() + 1;
    const std::size_t residentBefore = residentBytes();
    std::thread writer([&] {
        std::string batch;
        for (std::size_t i = 0; i < count; ++i) {
            batch += packets;
            if (batch.size() >= (1u << 20) || i + 1 == count) {
                if (!tool.sendRaw(batch)) return;
                batch.clear();
            }
        }
    });
    std::size_t replies = 0;
    std::uint32_t lastSerial = 0;
    std::size_t residentPeak = residentBefore;
    for (; replies < count; ++replies) {
        const std::optional<std::string> reply = tool.readMessageOf(gatewayId, 10s);
        if (!reply || reply->rfind("OK ", 0) != 0) break;
        const std::uint32_t serial = static_cast<std::uint32_t>(std::stoul(reply->substr(3)));
        if (replies != 0 && serial <= lastSerial) break;
        lastSerial = serial;
        if (replies % 4096 == 0) residentPeak = std::max(residentPeak, residentBytes());
    }
    writer.join();
    MGC::traceChannel().resetLevel();
    EXPECT_EQ(replies, count);
    EXPECT_TRUE(linkConnected());
    for (const std::string& text : lines.texts("SPDS")) EXPECT_EQ(text.find("link dropped"), std::string::npos) << text;
    std::printf("%zu requests of %zu bytes; resident memory grew by %zu KiB at most\n", count, one.size(),
                (residentPeak - residentBefore) / 1024);
#ifndef QEL_SANITIZED
    EXPECT_LT(residentPeak, residentBefore + 128u * 1024u * 1024u);
#endif
}

// A tool leaves while its requests wait: none of them is answered to the next tool, and its
// subscriptions send nothing there.
TEST_F(CMessageGatewayTest, NothingOfALeftToolReachesTheNextOne)
{
    EXPECT_EQ(request("SUBSCRIBE CMsgValue"), "OK");
    SpdClient next;
    {
        ThreadHold hold(*mgcRunner);
        std::string requests;
        for (int i = 0; i < 3000; ++i) requests += packetsOf(gatewayId, valueText);
        ASSERT_TRUE(tool.sendRaw(requests));
        // All of them are in the gateway's port before the tool goes.
        ASSERT_TRUE(eventually([&] { return receivedWaiting() >= 3000 * valueText.size(); }));
        tool.close();
        ASSERT_TRUE(eventually([&] { return !linkConnected(); }));
        connect(next);
        ASSERT_TRUE(next.sendMessage(gatewayId, "hello"));
        ASSERT_TRUE(testRunner->run([&] { sender->send(std::string("inside"), 1.0); }));
    }
    EXPECT_EQ(next.readMessageOf(gatewayId).value_or("(no reply)"), "ERROR bad request");
    EXPECT_FALSE(next.readMessageOf(gatewayId, 300ms).has_value());
    EXPECT_EQ(subscriptions(), 0u);
}

// Requests waiting together are taken one per turn: what each sends to a subscription goes out
// right after its reply, before the next request is read, so a tool that does not read cannot
// make the gateway pile its messages up.
TEST_F(CMessageGatewayTest, WaitingRequestsAreTakenOneByOneEachFollowedByWhatItSent)
{
    EXPECT_EQ(request("SUBSCRIBE CMsgValue"), "OK");
    {
        ThreadHold hold(*mgcRunner);
        std::string requests;
        for (int i = 0; i < 3; ++i) requests += packetsOf(gatewayId, valueText);
        ASSERT_TRUE(tool.sendRaw(requests));
        ASSERT_TRUE(eventually([&] { return receivedWaiting() >= 3 * valueText.size(); }));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tool.readMessageOf(gatewayId).value_or("(none)").rfind("OK ", 0), 0u);
        EXPECT_EQ(tool.readMessageOf(gatewayId).value_or("(none)").rfind("<CMsgValue ", 0), 0u);
    }
}

// Keeps the ids of the announcements it gets.
class AnnouncementReceiver : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    void receive(const PARI::CMsgPARParameterChanged& message) override
    {
        std::lock_guard lock(mutex);
        ids.push_back(message.getParameterId());
    }
    std::vector<std::int32_t> received()
    {
        std::lock_guard lock(mutex);
        return ids;
    }

private:
    std::mutex mutex;
    std::vector<std::int32_t> ids;
};

// Parameter messages go only to the receivers of their id: a subscription of the tool is on
// every id, and the program's receivers still get only their own ids.
TEST_F(CMessageGatewayTest, ASubscriptionToAClassDeliveredPerIdGetsEveryId)
{
    using PARI::CMsgPARChangeParameter;
    using PARI::CMsgPARParameterChanged;
    CMsgPARParameterChanged::registerClass();
    CMsgPARChangeParameter::registerClass();
    std::unique_ptr<AnnouncementReceiver> only42;
    std::unique_ptr<CMsgPARParameterChanged::CMsgPARParameterChangedSender> announcer;
    ASSERT_TRUE(testRunner->run([&] {
        only42 = std::make_unique<AnnouncementReceiver>();
        only42->subscribe(42, true);
        announcer = std::make_unique<CMsgPARParameterChanged::CMsgPARParameterChangedSender>();
    }));
    const auto counts = [](std::int32_t id) {
        return std::pair{CMsgPARParameterChanged::getReceiverCount(id), CMsgPARChangeParameter::getReceiverCount(id)};
    };
    for (const char* name : {"CMsgPARParameterChanged", "CMsgPARChangeParameter"}) {
        EXPECT_EQ(request(std::string("SUBSCRIBE ") + name), "OK");
    }
    EXPECT_EQ(request("SUBSCRIBE CMsgPARParameterChanged"), "OK");  // once is enough
    EXPECT_EQ(counts(0), (std::pair{1, 1}));
    EXPECT_EQ(counts(42), (std::pair{2, 1}));
    EXPECT_EQ(counts(706), (std::pair{1, 1}));

    ASSERT_TRUE(testRunner->run([&] {
        for (std::int32_t id : {7, 42, 706}) {
            announcer->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(650))));
        }
    }));
    for (std::int32_t id : {7, 42, 706}) {
        SCOPED_TRACE(id);
        const std::optional<std::string> text = tool.readMessageOf(gatewayId);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->rfind("<CMsgPARParameterChanged ", 0), 0u) << *text;
        CMsgPARParameterChanged copy;
        SERI::CStringBufferReader reader(text->data(), static_cast<std::int32_t>(text->size()));
        SERI::CXML2ObjStreamer streamer(&reader);
        streamer.streamComplexType(copy);
        EXPECT_EQ(streamer.getState(), 1) << *text;
        EXPECT_EQ(copy.getParameterId(), id);
    }
    ASSERT_TRUE(eventually([&] { return !only42->received().empty(); }));
    ASSERT_TRUE(testRunner->run([] {}));  // whatever else was queued for it has been taken
    EXPECT_EQ(only42->received(), std::vector<std::int32_t>{42});

    for (const char* name : {"CMsgPARParameterChanged", "CMsgPARChangeParameter"}) {
        EXPECT_EQ(request(std::string("UNSUBSCRIBE ") + name), "OK");
    }
    EXPECT_EQ(counts(0), (std::pair{0, 0}));
    EXPECT_EQ(counts(42), (std::pair{1, 0}));
    ASSERT_TRUE(testRunner->run([&] {
        announcer->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(7, new PARI::CVariant(1))));
    }));
    // The next message of the gateway is the reply, not the announcement.
    EXPECT_EQ(request("hello"), "ERROR bad request");

    ASSERT_TRUE(testRunner->run([&] {
        only42.reset();
        announcer.reset();
    }));
    CMsgPARParameterChanged::resetLastParameters();
}

}  // namespace
