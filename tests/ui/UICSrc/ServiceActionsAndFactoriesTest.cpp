// The service test actions post their numbers on the bus (and need it to connect); the
// confirmation factory shows OK and Cancel after the responses and sends the answer only in the
// service run modes; the status factory keeps one model per test from "MsgPTStatus".
#include "messaging/BusTesting.h"

#include "ServiceTesting.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "support/ScopedOSService.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UICSrc/CUIActionSrc.h"
#include "ui/UICSrc/CUICSrcPTFactories.h"
#include "ui/UICSrc/TraceChannel.h"

using namespace bus_testing;
using namespace UICSrc;

namespace {

// Counts the onModelChanged calls of the models it is attached to. The count is a plain int
// changed on the ui worker, so the tests read it after a run on that worker has ended. A test has
// to detach it before it goes out of scope.
struct Counter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class ServiceFactoriesTest : public BusTest {
protected:
    // Messaging is started and the ui worker made here, ahead of make() and post(), which rely on
    // both.
    void SetUp() override
    {
        BusTest::SetUp();
        MSGI::IMsgChannel::startMessaging();
        ui = worker("UIT");
    }
    // Builds a factory on the ui worker and takes it through create, startOnThread and initialize.
    // The initialise step completes on the worker, so its flag is checked after the flush. The
    // caller ends the factory with end(), or with the same deinitialize and terminate steps
    // itself.
    template <class Factory>
    Factory* make()
    {
        Factory* factory = nullptr;
        ui.run([&] {
            factory = new Factory(nullptr);
            EXPECT_TRUE(factory->create());
            EXPECT_TRUE(factory->startOnThread(ui.thread));
        });
        ui_testing::StepDone step;
        factory->initialize(uici_testing::stepToken(step));
        ui.flush();
        EXPECT_TRUE(step.done);
        return factory;
    }
    // Takes the factory down again. The flush between the two calls lets the deinitialise step
    // finish, and set the flag in this frame, before terminate() follows.
    void end(UICI::IUIReactive* factory)
    {
        ui_testing::StepDone step;
        factory->deinitialize(uici_testing::stepToken(step));
        ui.flush();
        factory->terminate();
        ui.flush();
    }
    // Delivers a message completely before returning. The bus is flushed first, since it has to
    // hand the message over before the ui worker has anything to handle.
    void post(MSBI::IMsg* message)
    {
        bus->send(message);
        flushBus();
        ui.flush();
    }

    Worker ui{};
};

}  // namespace

TEST_F(ServiceFactoriesTest, TheActionsPostTheirNumbersWhateverTheValue)
{
    // Filled by onVisit and read by the test thread; both take the mutex.
    std::vector<std::string> seen;
    std::mutex mutex;
    RecordingHandler& machine = handler("MAC");
    for (std::int32_t kind : {MSBI::kMsgSrcCommand, MSBI::kMsgEnterServiceMode, MSBI::kMsgEnterProductionTestMode}) {
        machine.setAccepting(kind, true);
    }
    machine.onVisit = [&](const MSBI::IMsg& m) {
        std::lock_guard lock(mutex);
        seen.push_back(m.getTraceText());
    };
    machine.subscribe(5);
    ui.run([&] {
        // One action for each accepted kind, each executed through both overloads, so the texts
        // come in pairs: 0 and 1, 2 and 3, 4 and 5.
        UICI::IUIAction* actions[] = {new CUIActionSrcCommand(2), new CUIActionSrcMode(110), new CUIActionPTMode(999)};
        for (UICI::IUIAction* action : actions) {
            // create, connect and terminate belong to IUIThing, which is reached by a cross cast
            // from the action interface.
            auto* thing = dynamic_cast<UICI::IUIThing*>(action);
            EXPECT_TRUE(thing->create());
            EXPECT_TRUE(thing->connect());
            action->execute(5.0f);
            action->execute(static_cast<PegThing*>(nullptr));
            thing->terminate();
        }
    });
    flushBus();
    std::lock_guard lock(mutex);
    // Three actions times two calls. Asserted, because the checks below index up to 4.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[0].find("eStop"), std::string::npos) << seen[0];
    EXPECT_NE(seen[2].find("CalibrateThreadTension"), std::string::npos) << seen[2];
    EXPECT_NE(seen[4].find("999"), std::string::npos) << seen[4];
}

// A plain TEST without the bus fixture, so connect() finds no bus manager. Both attempts fail and
// trace the same line: a failure is reported each time, not just once.
TEST(ServiceActionsTest, WithoutTheBusAnActionCannotConnect)
{
    ScopedOSService service;
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    auto* action = new CUIActionSrcCommand(0);
    EXPECT_TRUE(action->create());
    EXPECT_FALSE(action->connect());
    EXPECT_FALSE(action->connect());
    action->terminate();
    // The collector is a local object, so the trace controller lets go of it before the test
    // returns.
    TCSI::setTraceController(nullptr);
    const std::string line = "CUIActionSrc: no MSBI::IMsgBusMGR available!";
    EXPECT_EQ(lines.texts("UICSrc"), (std::vector<std::string>{line, line}));
}

TEST_F(ServiceFactoriesTest, OkFollowsAPassCancelAnythingButARunAndTheAnswerGoesOnlyInServiceModes)
{
    auto* factory = make<CUICSrcPTUserConfirmationFactory>();
    Worker tool = worker("TST");
    auto& probe = makeOn<service_testing::TestMessageProbe>(tool);
    Counter okChanges;
    Counter cancelChanges;
    ui.run([&] {
        factory->getModelOK()->attach(&okChanges);
        factory->getModelCancel()->attach(&cancelChanges);
    });
    struct Case {
        std::int32_t response;
        bool ok;
        bool cancel;
    };
    // The models notify on a new state, not on a new visibility. From the initial 0 the states 1,
    // 2, 3, 4 and 9 give five calls, although both buttons stay hidden from 1 to 2.
    for (const Case& c : {Case{0, false, true}, Case{1, false, false}, Case{2, false, false}, Case{3, true, true},
                          Case{3, true, true}, Case{4, false, true}, Case{9, false, true}}) {
        SCOPED_TRACE(c.response);
        post(new MSBI::CMsgSrcResponse(c.response));
        ui.run([&] {
            EXPECT_EQ(factory->getModelOK()->isVisible(), c.ok);
            EXPECT_EQ(factory->getModelCancel()->isVisible(), c.cancel);
        });
    }
    // Each change notified once: 0 is no change, the repeated 3 none.
    EXPECT_EQ(okChanges.count, 5);
    EXPECT_EQ(cancelChanges.count, 5);
    ui.run([&] {
        // reset() goes back to state 0, where Cancel shows and OK does not, as in the first case.
        factory->reset();
        EXPECT_FALSE(factory->getModelOK()->isVisible());
        EXPECT_TRUE(factory->getModelCancel()->isVisible());
    });

    // Both answers are tried in each mode. 4 and 2 let OK send 0 and Cancel send 1, while 0 in
    // between sends nothing, so two pairs arrive out of three rounds.
    for (std::int32_t runMode : {4, 0, 2}) {
        tool.run([&] {
            MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender modes;
            modes.send(runMode, std::int32_t{1});
        });
        ui.run([&] {
            factory->getActionOK()->execute(0.0f);
            factory->getActionCancel()->execute(0.0f);
        });
    }
    // The probe lives on the tool worker, which must have handled the confirmations before they
    // are taken.
    tool.flush();
    EXPECT_EQ(probe.takeConfirmations(), (std::vector<std::int32_t>{0, 1, 0, 1}));
    // The counters are locals of this test and leave the models before the factory goes.
    ui.run([&] {
        factory->getModelOK()->detach(&okChanges);
        factory->getModelCancel()->detach(&cancelChanges);
    });
    end(factory);
}

TEST_F(ServiceFactoriesTest, TheStatusFactoryKeepsOneModelPerTestUntilItIsDeinitialised)
{
    auto* factory = make<CUICSrcModelPTStatusFactory>();
    Counter changes;
    ui.run([&] {
        auto* model = factory->getModel(83);
        EXPECT_EQ(model, factory->getModel(83));
        EXPECT_FALSE(model->isVisible());
        EXPECT_EQ(model->getValue(), 0.0f);
        model->attach(&changes);
    });
    post(new MSBI::CMsgPTStatus(83, true, 1));
    // The same status again changes nothing, so the counter below stays at 1.
    post(new MSBI::CMsgPTStatus(83, true, 1));
    post(new MSBI::CMsgPTStatus(92, true, 2));
    ui.run([&] {
        auto* model = factory->getModel(83);
        EXPECT_TRUE(model->isVisible());
        // State 1 makes a model selected but not active; 92 below has state 2 and is active.
        EXPECT_TRUE(model->isSelected());
        EXPECT_FALSE(model->isActive());
        EXPECT_EQ(changes.count, 1);
        model->detach(&changes);
        // A status that came first made its model.
        EXPECT_TRUE(factory->getModel(92)->isActive());
        EXPECT_EQ(factory->getModel(92)->getValue(), 2.0f);
    });
    // end() is not used here, as the factory is asked for 83 once more between deinitialize() and
    // terminate(). The model it then hands out is hidden with value 0, as at the start.
    ui_testing::StepDone step;
    factory->deinitialize(uici_testing::stepToken(step));
    ui.flush();
    ui.run([&] {
        EXPECT_EQ(factory->getModel(83)->getValue(), 0.0f);
        EXPECT_FALSE(factory->getModel(83)->isVisible());
    });
    factory->terminate();
    ui.flush();
}
