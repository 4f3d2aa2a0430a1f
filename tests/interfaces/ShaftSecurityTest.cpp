// The shaft-security interface: a request sent only when it changes something, the latest
// request and report with their observables, and the two waiting checks in a script.
#include "commands/CommandTesting.h"

#include <atomic>
#include <memory>

#include "framework/TCSI/CObservableValue.h"
#include "interfaces/USSI/ShaftSecurityCommands.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"

using namespace command_testing;
using USSI::CMsgUSSSet;
using USSI::CMsgUSSState;

namespace {

// Counts the requests as they are sent and reports states as the security would.
class Security : public CMsgUSSSet::CMsgUSSSetReceiver, public CMsgUSSState::CMsgUSSStateSender {
public:
    // Direct delivery runs receive() within the sending call, so the tests can read the counter
    // right after request() without settling first.
    Security() { setDirectDelivery(true); }
    void receive(const CMsgUSSSet& request) override
    {
        ++requests;
        last = request.getActivate();
    }
    // Atomic because receive() writes on the thread that sends, here the script thread, while the
    // test thread reads.
    std::atomic<int> requests{0};
    std::atomic<bool> last{false};
};

class ShaftSecurityTest : public CommandTest {
protected:
    // The base fixture comes up first, since it provides the script thread on which both message
    // ends are made. TearDown() destroys them on that same thread before the base goes down.
    void SetUp() override
    {
        CommandTest::SetUp();
        onScriptThread([&] {
            security = std::make_unique<Security>();
            requester = std::make_unique<CMsgUSSSet::CMsgUSSSetSender>();
        });
    }
    void TearDown() override
    {
        onScriptThread([&] {
            security.reset();
            requester.reset();
        });
        CommandTest::TearDown();
    }
    // Sends the request from the script thread; whether it went out.
    bool request(bool activate)
    {
        std::uint32_t serial = 0;
        onScriptThread([&] { serial = requester->send(activate); });
        // A serial of 0 from send() means the request was held back because it changes nothing.
        return serial != 0;
    }
    // Settles after sending, so a command waiting for this state has reacted by the time the call
    // returns.
    void report(bool active)
    {
        onScriptThread([&] { security->send(active); });
        settle();
    }

    std::unique_ptr<Security> security;
    std::unique_ptr<CMsgUSSSet::CMsgUSSSetSender> requester;
};

std::string checkState(bool active, std::int32_t timeoutMs)
{
    return script({element("CCmdUSSCheckState", std::string("<TimeoutMs>") + std::to_string(timeoutMs) + "</TimeoutMs><Active>" +
                                                    (active ? "1" : "0") + "</Active>")});
}

}  // namespace

TEST_F(ShaftSecurityTest, ARequestIsSentWhenItChangesTheRequestOrTheSecurityFellBack)
{
    // The caches are static and outlive a test, so the checks of the untouched state apply only if
    // no earlier test in the process left an activation or a report behind.
    const bool fresh = !CMsgUSSSet::getLastActivate() && CMsgUSSState::getReportCount() == 0;
    if (fresh) {
        EXPECT_EQ(CMsgUSSState::getObservable(), nullptr);
        EXPECT_EQ(CMsgUSSSet::getObservable(), nullptr);
        // The cache starts false: a first deactivation changes nothing.
        EXPECT_FALSE(request(false));
        EXPECT_EQ(security->requests, 0);
    }
    // The outcome is left unchecked because an earlier test may already have left the request at
    // true. Either way the cache holds true afterwards, and the count is taken from there.
    request(true);
    const int before = security->requests;
    EXPECT_FALSE(request(true));
    EXPECT_EQ(security->requests, before);
    EXPECT_TRUE(CMsgUSSSet::getLastActivate());
    ASSERT_NE(CMsgUSSSet::getObservable(), nullptr);
    EXPECT_TRUE(CMsgUSSSet::getObservable()->get());
    EXPECT_EQ(CMsgUSSSet::getObservable()->getName(), "USS Set");

    report(true);
    EXPECT_FALSE(request(true));
    // The security fell back on its own: the same request is needed again.
    report(false);
    EXPECT_TRUE(request(true));
    // One more request than before, although the requested value is still true: a report of false
    // after one of true makes the repetition necessary.
    EXPECT_EQ(security->requests, before + 1);
    EXPECT_TRUE(security->last);
    ASSERT_NE(CMsgUSSState::getObservable(), nullptr);
    EXPECT_EQ(CMsgUSSState::getObservable()->getName(), "USS State");
    EXPECT_FALSE(CMsgUSSState::getObservable()->get());

    EXPECT_TRUE(request(false));
    report(false);
    EXPECT_FALSE(request(false));
    EXPECT_EQ(security->requests, before + 2);
    EXPECT_FALSE(security->last);
}

TEST_F(ShaftSecurityTest, TheCachesAreReadOnAnyThread)
{
    report(true);
    bool seen = false;
    std::thread reader([&] { seen = CMsgUSSState::getLastActive(); });
    // join() orders the reader's write to the plain bool before the check, and allows the thread
    // object to be assigned again below.
    reader.join();
    EXPECT_TRUE(seen);
    report(false);
    reader = std::thread([&] { seen = CMsgUSSState::getLastActive(); });
    reader.join();
    EXPECT_FALSE(seen);
}

TEST_F(ShaftSecurityTest, TheCheckOfTheStateWaitsByItsTimeOut)
{
    report(false);
    {
        SCOPED_TRACE("the state holds: at once, also for 0");
        RecordingClient client;
        EXPECT_EQ(run(checkState(false, 0), client), 0);
        EXPECT_EQ(client.heard(), "S");
    }
    {
        SCOPED_TRACE("it does not hold, 0: failed at once");
        RecordingClient client;
        EXPECT_EQ(run(checkState(true, 0), client), 0);
        EXPECT_EQ(client.heard(), "F");
    }
    {
        SCOPED_TRACE("no report within 200 ms");
        RecordingClient client;
        const int ticks = run(checkState(true, 200), client);
        EXPECT_EQ(client.heard(), "F");
        // A tick is 10 ms, so 200 ms make 20 ticks; one more is tolerated.
        EXPECT_GE(ticks, 20);
        EXPECT_LE(ticks, 21);
    }
    {
        SCOPED_TRACE("the report comes after 50 ms; another one before does not end the wait");
        RecordingClient client;
        CMDI::CCmdExecuter* executer = loaded(checkState(true, 200));
        onScriptThread([&] { executer->execute(&client, true); });
        // Five ticks are 50 ms of the 200, so the time-out is still far off when the reports come.
        step(5);
        report(false);
        EXPECT_EQ(client.heard(), "");
        report(true);
        EXPECT_EQ(client.heard(), "S");
    }
    {
        SCOPED_TRACE("the check of the request");
        RecordingClient client;
        EXPECT_EQ(run(script({element("CCmdUSSCheckSet", "<TimeoutMs>0</TimeoutMs><Activate>0</Activate>")}), client), 0);
        // The request cache keeps what earlier tests left, so the expected answer is taken from
        // it: if it holds true, the check for Activate 0 fails.
        EXPECT_EQ(client.heard(), CMsgUSSSet::getLastActivate() ? "F" : "S");
    }
}
