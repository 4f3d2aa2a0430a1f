// The test-mode handler on the stepped 10 ms tick: a user confirmation that no mode request
// follows within 150 ms brings the handler's own request for Service, Idle; one that a request
// follows in time brings none.
#include "messaging/MessagingTesting.h"

#include <atomic>

#include "ServiceTesting.h"
#include "ui/UICSrc/CTestModeHandler.h"

using namespace messaging_testing;
using Handler = UICSrc::CUICSrcApp::CTestModeHandler;

namespace {

// Notes, once it has handled its first timeout, whether it was waiting again by then.
class WatchedHandler : public Handler {
public:
    using Handler::Handler;
    int processEvent(OXF::IOxfEvent* event) override
    {
        const bool timeout = event->isTypeOf(OXF::OMTimeoutEventId);
        const int result = Handler::processEvent(event);
        int unset = -1;
        if (timeout) waitingAfterTimeout.compare_exchange_strong(unset, isIn(kWaitingForUserConfirmation) ? 1 : 0);
        return result;
    }
    std::atomic<int> waitingAfterTimeout{-1};
};

class TestModeHandlerTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        ui = worker("UIT");
        tool = worker("TST");
        probe = &makeOn<service_testing::TestMessageProbe>(tool);
        handler = &makeOn<WatchedHandler>(ui, ui.thread);
    }
    void TearDown() override
    {
        destroyOn(ui, *handler);
        MessagingTest::TearDown();
    }
    // Sends at the given time (ms from the start, on a tick), stepping the clock up to it.
    void at(std::int32_t ms, const std::function<void()>& send)
    {
        advanceTo(ms);
        tool.run(send);
        settle();
    }
    void advanceTo(std::int32_t ms)
    {
        while (probe->now < ms) {
            // The workers run on their own threads: what a tick sets off may reach the probe
            // before this thread goes on, so the probe's time moves first.
            probe->now += 10;
            step(1);
            settle();
        }
    }
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            ui.flush();
            tool.flush();
        }
    }
    static void confirm()
    {
        SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedSender sender;
        sender.send(std::int32_t(SRCI::CMsgSRCTestUserConfirmed::eOK));
    }
    static void requestSewing()
    {
        MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender sender;
        sender.send(std::int32_t{0}, std::int32_t{0});
    }

    Worker ui{};
    Worker tool{};
    service_testing::TestMessageProbe* probe = nullptr;
    WatchedHandler* handler = nullptr;
};

// The handler's requests among those the probe heard, as "run,sub@ms".
std::vector<std::string> handlerRequests(std::vector<std::string> all)
{
    std::erase_if(all, [](const std::string& r) { return r.rfind("2,1@", 0) != 0; });
    return all;
}

}  // namespace

TEST_F(TestModeHandlerTest, AConfirmationAloneGetsOneServiceIdleRequest150To170MsLater)
{
    EXPECT_TRUE(handler->isIn(Handler::kWaitingForUserConfirmation));
    at(0, confirm);
    EXPECT_TRUE(handler->isIn(Handler::kUserConfirmed));
    advanceTo(300);
    const std::vector<std::string> requests = handlerRequests(probe->takeModeRequests());
    ASSERT_EQ(requests.size(), 1u);
    const std::int32_t when = std::stoi(requests[0].substr(4));
    EXPECT_GE(when, 150);
    EXPECT_LE(when, 170);
    // Its own request came back to it while it waited again: it was back there within the
    // timeout's step.
    EXPECT_TRUE(handler->isIn(Handler::kWaitingForUserConfirmation));
    EXPECT_EQ(handler->waitingAfterTimeout.load(), 1);
}

TEST_F(TestModeHandlerTest, AModeRequestInTimeOrWithoutConfirmationGetsNone)
{
    at(0, requestSewing);
    at(100, confirm);
    at(200, requestSewing);
    advanceTo(500);
    EXPECT_TRUE(handlerRequests(probe->takeModeRequests()).empty());
    EXPECT_TRUE(handler->isIn(Handler::kWaitingForUserConfirmation));
}

TEST_F(TestModeHandlerTest, ASecondConfirmationDoesNotRestartTheWait)
{
    at(0, confirm);
    at(100, confirm);
    advanceTo(400);
    const std::vector<std::string> requests = handlerRequests(probe->takeModeRequests());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_LE(std::stoi(requests[0].substr(4)), 170);
}
