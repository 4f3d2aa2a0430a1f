// The models that follow the machine: drive running from the shaft security, maintenance due
// from the watchdog's counters with its confirm action, and the bobbin winder from parameter 181.
#include "ui/UICI/UICITesting.h"

#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICUtil/CUIModelBobbinWinderSpeed.h"
#include "ui/UICUtil/CUIModelMaindriveRunning.h"
#include "ui/UICUtil/CUIModelMaintenance.h"

using namespace uici_testing;
using UICUtil::CUIModelMaintenance;

namespace {

struct Counter : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class MachineStateModelsTest : public UIFrameTest {
protected:
    void security(bool activate)
    {
        par.run([&] {
            USSI::CMsgUSSSet::CMsgUSSSetSender sender;
            sender.send(activate);
        });
        ui.flush();
    }
    void SetUp() override
    {
        UIFrameTest::SetUp();
        par = worker("PAR");
    }
    Worker par{};
};

}  // namespace

TEST_F(MachineStateModelsTest, DriveRunningFollowsTheShaftSecurity)
{
    UICUtil::CUIModelMaindriveRunning* model = nullptr;
    Counter counter;
    ui.run([&] {
        model = UICUtil::CUIModelMaindriveRunning::getInstance();
        EXPECT_EQ(UICUtil::CUIModelMaindriveRunning::getInstance(), model);
        model->attach(&counter);
    });
    security(true);
    EXPECT_EQ(model->getValue(), 1.0f);
    EXPECT_FALSE(model->isEnabled());
    security(false);
    EXPECT_EQ(model->getValue(), 0.0f);
    EXPECT_TRUE(model->isEnabled());
    EXPECT_EQ(counter.count, 2);
    ui.run([&] {
        model->detach(&counter);
        UICUtil::CUIModelMaindriveRunning::destroyInstance();
    });
}

TEST_F(MachineStateModelsTest, MaintenanceStatesFollowTheCountersAndConfirmResetsTheDueOne)
{
    std::unique_ptr<ChangeProbe> probe;
    par.run([&] { probe = std::make_unique<ChangeProbe>(std::initializer_list<std::int32_t>{252, 254}); });
    CUIModelMaintenance* model = nullptr;
    ui.run([&] {
        model = new CUIModelMaintenance;
        EXPECT_TRUE(model->create());
    });
    ui_testing::StepDone step;
    ui.run([&] { model->initialize(stepToken(step)); });
    EXPECT_TRUE(step.done);
    const auto counter = [](std::int32_t value) { return new CVariant(value); };
    struct Case {
        std::int32_t id, value, state;
    };
    const Case cases[] = {
        {254, 3, 1},  // lubrication due
        {254, 0, 0},  // published reset
        {252, 5, 2},  // maintenance due
        {254, 0, 0},  // a lubrication report of 0 clears it as well
        {254, 2, 1},  //
        {252, 0, 1},  // a maintenance report of 0 leaves the lubrication standing
        {252, 1, 2},  // the later report decides
    };
    for (const Case& c : cases) {
        announce(c.id, counter(c.value));
        EXPECT_EQ(model->getState(), c.state) << c.id << "=" << c.value;
    }
    ui.run([&] { model->getActionConfirmMaintenance()->execute(0.0f); });
    par.flush();
    ASSERT_EQ(probe->requests().size(), 1u);
    EXPECT_EQ(probe->requests()[0]->getId(), 252);
    EXPECT_EQ(probe->requests()[0]->getValue(CParameter::Temp, true)->getLong(), 0);

    // Disabled, the counters are not seen; enabled again, the old state stands.
    model->setEnabled(false);
    announce(252, counter(0));
    model->setEnabled(true);
    EXPECT_EQ(model->getState(), 2);
    ui_testing::StepDone down;
    ui.run([&] {
        model->deinitialize(stepToken(down));
        model->terminate();
    });
    EXPECT_TRUE(down.done);
    par.run([&] { probe.reset(); });
}

TEST_F(MachineStateModelsTest, TheBobbinWinderFollowsParameter181WhileEnabled)
{
    UICUtil::CUIModelBobbinWinderSpeed* model = nullptr;
    ui.run([&] {
        model = new UICUtil::CUIModelBobbinWinderSpeed(nullptr);
        EXPECT_TRUE(model->create());
        EXPECT_TRUE(model->startOnThread(ui.thread));
        EXPECT_NE(model->getParameters(), nullptr);
    });
    ui_testing::StepDone step;
    model->initialize(stepToken(step));
    ui.flush();
    ui.flush();
    ASSERT_TRUE(step.done);
    announce(181, new CVariant(true));
    EXPECT_FALSE(model->isWinderOn()) << "disabled";
    model->setEnabled(true);
    announce(181, new CVariant(true));
    EXPECT_EQ(model->getValue(), 1.0f);
    announce(181, new CVariant(false));
    EXPECT_EQ(model->getValue(), 0.0f);
    // A change request re-reads the last announcement: without a new one nothing changes.
    par.run([&] {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender sender;
        sender.sendBool(181, true);
    });
    ui.flush();
    EXPECT_FALSE(model->isWinderOn());

    // Deinitialised, then its last reference goes: it ends itself.
    ui_testing::StepDone down;
    model->deinitialize(stepToken(down));
    ui.flush();
    ui.flush();
    ASSERT_TRUE(down.done);
    ui.run([&] { model->terminate(); });
    ui.flush();
    ui.flush();
}
