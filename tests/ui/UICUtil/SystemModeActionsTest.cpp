// The system-mode actions and models: kinds 1 to 5 send their requests (bus messages or typed
// messages to the machine controller), the factory needs the bus, and the run-mode and sub-mode
// models notify only on change.
#include "messaging/BusTesting.h"

#include "interfaces/MACI/ModeRequestMessages.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/TraceChannel.h"

using namespace bus_testing;
using Factory = UICUtil::CUIActionInvokeSYMModeFactory;

namespace {

// Executes mode actions on one worker thread and looks at what arrives elsewhere: a recording
// handler on the bus takes one group of requests, and typed receivers living on a second worker
// take the other. The factory is connected before the actions run and terminated after them, and
// both routes are flushed before the results are compared. The model test works on local objects
// without threads, and the last test covers a connect with no messaging started.
class ModeRequests : public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver,
                     public MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeReceiver {
public:
    void receive(const MACI::CMsgMACChangeSystemMode& m) override
    {
        std::lock_guard lock(mutex);
        seen.push_back("change " + std::to_string(m.getRunMode()) + " " + std::to_string(m.getSubMode()));
    }
    void receive(const MACI::CMsgMACChangeToPreviousSystemMode&) override
    {
        std::lock_guard lock(mutex);
        seen.push_back("previous");
    }
    std::mutex mutex;
    // One list for both message types keeps their order relative to each other. It is guarded by
    // the mutex while messages are coming in.
    std::vector<std::string> seen;
};

struct Counter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class SystemModeActionsTest : public BusTest {};

}  // namespace

TEST_F(SystemModeActionsTest, EachKindSendsItsRequest)
{
    MSGI::IMsgChannel::startMessaging();
    Worker ui = worker("UIT");
    Worker mac = worker("MACT");
    std::unique_ptr<ModeRequests> requests;
    mac.run([&] { requests = std::make_unique<ModeRequests>(); });
    RecordingHandler& machine = handler("MAC");
    for (std::int32_t kind : {MSBI::kMsgEnterInitialMode, MSBI::kMsgEnterPreviousRunMode, MSBI::kMsgTerminateSystem}) {
        // The handler accepts the three kinds before it subscribes, so none of the requests can
        // arrive while it would still turn them down.
        machine.setAccepting(kind, true);
    }
    machine.subscribe(5);

    Factory* factory = new Factory;
    EXPECT_TRUE(factory->connect());
    ui.run([&] {
        // Six actions, the last one default-constructed and without a request of its own. With the
        // repeat of actions[1] there are seven executions, which give three bus messages, three
        // typed messages and nothing for the last action.
        std::vector<MMU::CRcPtr<Factory::CUIActionInvokeSYMMode>> actions{
            Factory::createEnterInitialMode(),      Factory::createChangeSystemMode(2, 0), Factory::createChangeToPreviousSystemMode(),
            Factory::createEnterPreviousRunMode(), Factory::createTerminateSystem(),       new Factory::CUIActionInvokeSYMMode};
        for (auto& action : actions) action->execute(0.0f);
        // The PegThing overload must send the same request as the float one; it accounts for the
        // second "change 2 0".
        actions[1]->execute(static_cast<PegThing*>(nullptr));
    });
    factory->terminate();
    // Both routes deliver on other threads, so the bus and the receiving worker are drained before
    // the journal and the list are read.
    flushBus();
    mac.flush();
    std::vector<std::int32_t> kinds;
    for (const Visit& visit : journal.visits()) kinds.push_back(visit.kind);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{13, 20, 22}));
    EXPECT_EQ(requests->seen, (std::vector<std::string>{"change 2 0", "previous", "change 2 0"}));
    // The receivers are destroyed on the worker that built them.
    mac.run([&] { requests.reset(); });
}

TEST(SystemModeModelsTest, TheSubModeIsSelectedOutsideDefaultAndIdleAndModelsNotifyOnlyOnChange)
{
    UICUtil::CUIModelSYMSubMode subMode;
    UICUtil::CUIModelSYMRunMode runMode;
    EXPECT_EQ(runMode.getValue(), 0.0f) << "Sewing before the first call";
    Counter counter;
    subMode.attach(&counter);
    struct Case {
        std::int32_t mode;
        bool selected;
        int notifications;
    };
    // The counts add up over one model. 1 notifies but is not selected, 158 notifies once for its
    // two calls, 0 is again not selected, and -1 counts as selected.
    for (const Case& c : {Case{1, false, 1}, Case{158, true, 2}, Case{158, true, 2}, Case{0, false, 3}, Case{-1, true, 4}}) {
        subMode.setSubMode(c.mode);
        EXPECT_EQ(subMode.isSelected(), c.selected) << c.mode;
        EXPECT_EQ(counter.count, c.notifications) << c.mode;
    }
    subMode.detach(&counter);
    runMode.setRunMode(2);
    EXPECT_EQ(runMode.getValue(), 2.0f);
    EXPECT_FALSE(runMode.isSelected());
}

TEST(SystemModeFactoryTest, WithoutTheBusTheFactoryCannotConnect)
{
    ScopedOSService service;  // trace lines are written through it
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    Factory* factory = new Factory;
    // Messaging was not started in this test, so connect reports failure and leaves one trace
    // line.
    EXPECT_FALSE(factory->connect());
    factory->terminate();
    // The collector is a local object, so the trace controller has to let go of it before the test
    // ends.
    TCSI::setTraceController(nullptr);
    EXPECT_EQ(lines.texts("UICUtil"), (std::vector<std::string>{"CUIActionInvokeSYMModeFactory: no MSBI::IMsgBusMGR available!"}));
}
