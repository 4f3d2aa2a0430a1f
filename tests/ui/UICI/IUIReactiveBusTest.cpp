// A reactive UI bus handler on a real bus: subscribed once its initialisation is confirmed,
// handling what the bus sends while ready, unsubscribed once deinitialised; connect needs a bus.
#include "messaging/BusTesting.h"

#include "messaging/MSBI/RunModeMessages.h"
#include "ui/UICI/UICITesting.h"

using namespace bus_testing;
using uici_testing::CallLog;
using uici_testing::FakeReactive;

namespace {

class IUIReactiveBusTest : public BusTest {};

}  // namespace

TEST_F(IUIReactiveBusTest, TheHandlerIsOnTheBusFromInitialisedToDeinitialised)
{
    MSGI::IMsgChannel::startMessaging();
    Worker ui = worker("UIT");
    CallLog log;
    FakeReactive* object = nullptr;
    ui.run([&] {
        object = new FakeReactive(log, "R", ui.thread);
        object->setAccepting(MSBI::kMsgTerminateSystem, true);
        EXPECT_TRUE(object->connect());
        EXPECT_TRUE(object->startOnThread(ui.thread));
    });
    EXPECT_FALSE(object->isSubscribed());
    ui_testing::StepDone step;
    object->initialize(uici_testing::stepToken(step));
    ui.flush();
    EXPECT_TRUE(step.done);
    EXPECT_TRUE(object->isSubscribed());
    bus->send(new MSBI::CMsgTerminateSystem);
    flushBus();
    ui.flush();
    ui_testing::StepDone down;
    object->deinitialize(uici_testing::stepToken(down));
    ui.flush();
    EXPECT_TRUE(down.done);
    EXPECT_FALSE(object->isSubscribed());
    bus->send(new MSBI::CMsgTerminateSystem);
    flushBus();
    ui.flush();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"R:onInitialize", "R:bus", "R:onDeinitialize"}));
    object->terminate();
    ui.flush();
    ui.flush();
}
