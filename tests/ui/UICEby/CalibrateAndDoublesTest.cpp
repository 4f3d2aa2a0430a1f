// The calibrate action and the calibrate-allowed model; the frame of the design-engine double.
#include "HoopTesting.h"

#include "support/FakeDesignEngine.h"
#include "ui/UICEby/CModelCalibrateAllowed.h"
#include "ui/UICEby/CUIActionEbyCalibrate.h"

using namespace hoop_testing;

namespace {

class CUIActionEbyCalibrateTest : public HoopModelTest {};

// Counts the model's notifications, so that a test can tell one notification from none or from a
// repeated one.
struct Notified : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

}  // namespace

TEST_F(CUIActionEbyCalibrateTest, EachRunSendsOneCalibrationWhateverTheValue)
{
    UICEby::CUIActionEbyCalibrate* action = nullptr;
    on([&] {
        action = new UICEby::CUIActionEbyCalibrate;
        EXPECT_TRUE(action->create());
        EXPECT_TRUE(action->connect());
    });
    EXPECT_EQ(action->getRefCount(), 1);
    on([&] { action->execute(0.0F); });
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"CalibrateModule"}));
    on([&] {
        action->execute(7.5F);
        // The cast selects the overload that takes a widget; here it is run with no widget at all.
        action->execute(static_cast<PegThing*>(nullptr));
    });
    // Three runs have happened by now but only two entries are expected, because reading the
    // journal above already took the first one out.
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"CalibrateModule", "CalibrateModule"}));
    on([&] { action->terminate(); });
}

TEST(CModelCalibrateAllowedTest, TheFlagSetBeforeTheModelIsAskedForIsWhatTheModelShows)
{
    // The order matters: the flag is set before this test first asks for the model, so the value
    // must be kept until then and not be lost for want of an observer or a widget.
    UICEby::CModelCalibrateAllowed::setAllowed(false);
    UICEby::CModelCalibrateAllowed* model = UICEby::CModelCalibrateAllowed::getInstance();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->isEnabled());
    EXPECT_EQ(UICEby::CModelCalibrateAllowed::getInstance(), model);
    Notified observer;
    model->attach(&observer);
    UICEby::CModelCalibrateAllowed::setAllowed(true);
    EXPECT_TRUE(model->isEnabled());
    // The observer was attached after the first setting, so the one change from false to true is
    // all it may count.
    EXPECT_EQ(observer.count, 1);
    // Widgets count it up and down; it stays.
    model->addRef();
    model->release();
    model->release();
    // One addRef and two releases end at 0, so the count stood at 1 before. Reaching 0 must not
    // delete the model, as the next line still uses it.
    EXPECT_EQ(model->getRefCount(), 0);
    EXPECT_TRUE(UICEby::CModelCalibrateAllowed::getInstance()->isEnabled());
    // The observer lives on this test's stack and the model outlives it, so it has to be detached
    // before the test returns.
    model->detach(&observer);
}

TEST(FakeDesignEngineTest, TheEngineDoubleNotesItsOperationsByNumberWhileRegistered)
{
    auto* engine = new testing_support::FakeDesignEngine;
    UEPI::IUepMGR::setInstance(engine);
    ASSERT_EQ(UEPI::IUepMGR::getInstance(), engine);
    UEPI::IUepMGR* seen = UEPI::IUepMGR::getInstance();
    EXPECT_EQ(seen->getDesignSet(), nullptr);
    EXPECT_EQ(seen->createDesign(), nullptr);
    seen->setCallbackThread(nullptr);
    EXPECT_EQ(seen->getMaxStitches(), 100000);
    // The numbers follow the order of the calls above: getDesignSet 2, createDesign 5,
    // setCallbackThread 6, getMaxStitches 4. The list is read before deleteInstance, after which
    // the engine pointer is no longer used.
    EXPECT_EQ(engine->calls(), (std::vector<int>{2, 5, 6, 4}));
    UEPI::IUepMGR::deleteInstance();
    EXPECT_EQ(UEPI::IUepMGR::getInstance(), nullptr);
}
