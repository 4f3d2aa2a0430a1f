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
    };
    for (const auto& c : cases) {
        lines.clear();
        EXPECT_EQ(request(c.request), c.reply) << c.request;
        EXPECT_TRUE(lines.waitFor("MGC", c.trace)) << c.request;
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
    EXPECT_EQ(receiver->received().size(), 2u);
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

}  // namespace
