// The hoop model's life as a reactive UI object: both steps confirmed at once, the module's
// reports and the presser-foot parameter taken in every state, its end by its last reference
// (at once before its statechart runs, through the statechart once uninitialised, after the
// deinitialisation when the reference goes while it is ready), and its place on the bus.
#include "HoopTesting.h"

#include "messaging/BusTesting.h"

#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "support/ShippedHoopData.h"
#include "support/ThreadTesting.h"
#include "ui/UICI/UICITesting.h"

using namespace hoop_testing;
using UICEby::CUICEbyModelHoop;
using UICI::IUIReactive;

namespace {

class CUICEbyModelHoopLifeTest : public HoopModelTest {
protected:
    bool in(IUIReactive::EState state)
    {
        bool is = false;
        on([&] { is = hoop->isIn(state); });
        return is;
    }
    // Runs the step on the model and waits for its confirmation.
    bool confirmed(bool initialise)
    {
        ui_testing::StepDone step;
        // Asked on the model's thread, as its owner asks: asked from elsewhere, the asker's
        // token could outlive a model that ends on its own thread meanwhile.
        on([&] {
            if (initialise) {
                hoop->initialize(uici_testing::stepToken(step));
            } else {
                hoop->deinitialize(uici_testing::stepToken(step));
            }
        });
        return testing_support::eventually([&] {
            ui.flush();
            return step.done.load();
        }) && !step.failed;
    }
    // The module reports the hoop type; true once the model has selected the hoop number.
    bool reportSelects(std::int32_t type, std::int32_t number)
    {
        moduleThread.run([&] { module->report({type, 1, 0, 0, true, true}); });
        return testing_support::eventually([&] {
            ui.flush();
            std::int32_t selected = -2;
            on([&] { selected = hoop->getSelectedHoop(); });
            return selected == number;
        });
    }
    // Whether the model is gone (the framework deleted it) within the limit.
    bool ended()
    {
        const bool gone = testing_support::eventually([&] {
            ui.flush();
            return CUICEbyModelHoop::getInstance() == nullptr;
        });
        if (gone) hoop = nullptr;
        return gone;
    }

    testing_support::ShippedHoopData noData{false};
};

}  // namespace

TEST_F(CUICEbyModelHoopLifeTest, BothStepsAreConfirmedAtOnceAndTheModelWorksInEveryState)
{
    CUICEbyModelHoop& model = makeHoop();
    // Before its statechart runs.
    ASSERT_TRUE(reportSelects(4, 4));
    bool started = false;
    on([&] { started = model.startOnThread(ui.thread); });
    ASSERT_TRUE(started);
    EXPECT_TRUE(in(IUIReactive::kUninitialized));
    ASSERT_TRUE(reportSelects(5, 1));

    ASSERT_TRUE(confirmed(true));
    EXPECT_TRUE(in(IUIReactive::kInitialized));
    EXPECT_EQ(model.getPendingRequest(), 0);
    model.start();
    ui.flush();
    EXPECT_TRUE(in(IUIReactive::kStarted));
    ASSERT_TRUE(reportSelects(15, 2));
    // The presser-foot parameter while started.
    MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(CUICEbyModelHoop::kPresserFootNameParameter, new PARI::CVariant("42")));
    on([&] {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender sender;
        sender.send(parameter);
    });
    EXPECT_TRUE(testing_support::eventually([&] {
        ui.flush();
        return model.getHoopDataId() == 215;
    }));
    PARI::CMsgPARParameterChanged::resetLastParameters();

    ASSERT_TRUE(confirmed(false));
    EXPECT_TRUE(in(IUIReactive::kUninitialized));
    ASSERT_TRUE(reportSelects(110, 5));
    EXPECT_EQ(model.getHoopDataId(), 110);
    // Initialised again, as a second display session would.
    ASSERT_TRUE(confirmed(true));
    EXPECT_TRUE(in(IUIReactive::kInitialized));
    ASSERT_TRUE(confirmed(false));
}

TEST_F(CUICEbyModelHoopLifeTest, TheLastReferenceEndsTheModelThroughItsStatechartOnceItIsUninitialised)
{
    // Released while uninitialised: it ends through its statechart, the flag models first.
    {
        CUICEbyModelHoop& model = makeHoop();
        UIF::CUIFPresentationModel* freeArm = model.getModelFreeArmAttached();
        on([&] {
            freeArm->addRef();
            EXPECT_TRUE(model.startOnThread(ui.thread));
            model.addRef();
            model.terminate();
        });
        EXPECT_TRUE(ended());
        on([&] {
            EXPECT_EQ(freeArm->getRefCount(), 1);
            freeArm->release();
        });
    }
    // Released while started: it goes on until its deinitialisation is confirmed.
    {
        CUICEbyModelHoop& model = makeHoop();
        on([&] { EXPECT_TRUE(model.startOnThread(ui.thread)); });
        ASSERT_TRUE(confirmed(true));
        model.start();
        on([&] {
            model.addRef();
            model.terminate();
        });
        ui.flush();
        EXPECT_EQ(CUICEbyModelHoop::getInstance(), &model);
        EXPECT_TRUE(in(IUIReactive::kStarted));
        EXPECT_EQ(model.getModelFreeArmAttached(), nullptr);
        ASSERT_TRUE(reportSelects(13, 0));
        ASSERT_TRUE(confirmed(false));
        EXPECT_TRUE(ended());
    }
    // A new model may follow the old one.
    CUICEbyModelHoop& next = makeHoop();
    EXPECT_EQ(CUICEbyModelHoop::getInstance(), &next);
}

namespace {

// The model on a real application bus.
class CUICEbyModelHoopBusTest : public bus_testing::BusTest {};

}  // namespace

TEST_F(CUICEbyModelHoopBusTest, TheModelIsOnTheBusUnderItsNameFromInitialisedToDeinitialisedAndTakesNoKind)
{
    MSGI::IMsgChannel::startMessaging();
    messaging_testing::Worker ui = worker("UIT");
    CUICEbyModelHoop* model = nullptr;
    ui.run([&] {
        model = new CUICEbyModelHoop(ui.thread);
        EXPECT_TRUE(model->create());
        EXPECT_TRUE(model->connect());
        EXPECT_TRUE(model->startOnThread(ui.thread));
    });
    EXPECT_EQ(model->getName(), "CUICEbyModelHoop");
    for (std::int32_t kind = 0; kind <= 40; ++kind) EXPECT_FALSE(model->isAccepting(kind)) << kind;
    EXPECT_FALSE(model->MSBI::CMsgHandler::isSubscribed());
    ui_testing::StepDone up;
    model->initialize(uici_testing::stepToken(up));
    EXPECT_TRUE(testing_support::eventually([&] {
        ui.flush();
        return up.done.load();
    }));
    EXPECT_TRUE(model->MSBI::CMsgHandler::isSubscribed());
    // A bus message of a kind it does not take passes it by.
    bus->send(new MSBI::CMsgTerminateSystem);
    flushBus();
    ui.flush();
    ui_testing::StepDone down;
    model->deinitialize(uici_testing::stepToken(down));
    EXPECT_TRUE(testing_support::eventually([&] {
        ui.flush();
        return down.done.load();
    }));
    EXPECT_FALSE(model->MSBI::CMsgHandler::isSubscribed());
    ui.run([&] {
        model->addRef();
        model->terminate();
    });
    EXPECT_TRUE(testing_support::eventually([&] {
        ui.flush();
        return CUICEbyModelHoop::getInstance() == nullptr;
    }));
}
