/*
 * Drives managers derived from ISubSystemMGR directly, with no system manager around them, and
 * checks what the inherited run-mode and token steps do when a subclass adds nothing. A test hands
 * a step a token built over a counting callback, then reads from the callback whether the token
 * reported stepDone or fatalError. A recording subclass listens at the end of the run-mode chain
 * and at the Service handler, and passes both calls on. The fixture puts the file access factory
 * and the thread manager in place before a manager is built, and takes them down in reverse order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/THM/CThreadMgr.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "platform/Thread.h"
#include "support/FakeTraceController.h"
#include "support/ScopedOSService.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadTesting.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYMI/CSubSystemInstance.h"
#include "system/SYMI/IManagerCB.h"
#include "system/SYMI/ISubSystemMGR.h"

using namespace SYMI;

namespace {

// Plain counters are enough here, because the tests call the manager steps directly and read the
// counts afterwards.
struct CountingCB : IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++fatal; }
    int done = 0;
    int fatal = 0;
};

// A manager with only what every manager must supply.
class CPlainMGR : public ISubSystemMGR {
public:
    std::string getName() const override { return "PLAIN"; }
    std::uint32_t getPriority() const override { return 20; }
    void doCreateSubSystem() override {}
    bool doResolveRelations() override { return true; }
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr) override {}
    void doTerminate() override {}
};

// Records where the default run-mode chains end.
class CRecordingMGR : public CPlainMGR {
public:
    // Notes the mode and then lets the inherited version run, so the override watches the chain
    // without replacing its end. The enums are stored as integers.
    void onRunModeEntered(ERunModes runMode, ESYMISubModes subMode, TokenPtr token) override
    {
        entered.emplace_back(runMode, subMode);
        CPlainMGR::onRunModeEntered(runMode, subMode, token);
    }
    // Has to forward after counting: the inherited handler carries the chain on to
    // onRunModeEntered.
    void doEnterService(ESYMISubModes subMode, TokenPtr token) override
    {
        ++serviceHandler;
        CPlainMGR::doEnterService(subMode, token);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> entered;
    int serviceHandler = 0;
};

}  // namespace

// Managers unregister from the thread manager when they are deleted, so one must exist.
class ISubSystemMGRTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.emplace("qel-ssm");
        root = folder->path();
        // Kept so that TearDown can give the test thread its name back.
        threadName = testing_support::threadNameOf(host::currentThreadId());
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(root));
        THM::CThreadMgr::create();
    }
    void TearDown() override
    {
        // The thread manager goes first and the folder only after the factory that is rooted in
        // it.
        THM::CThreadMgr::destroy();
        FSAI::IAbstractFactory::deleteInstance();
        folder.reset();
        host::setThreadName(host::currentThreadId(), threadName);
    }
    // Each call makes a new token, but all report to the same callback, so counts add up until a
    // test resets it.
    CConfirmationTokenPtr token() { return CConfirmationTokenPtr(new CConfirmationToken(&callback)); }

    ScopedOSService service;
    testing_support::FakeTraceController traces;
    std::optional<testing_support::TemporaryFolder> folder;
    std::filesystem::path root;
    std::string threadName;
    CountingCB callback;
};

// doEnterService receives only a sub mode, yet for ProductionTest with TestStartStopUnit the
// handler count is 1 and the recorded mode is still ProductionTest, not Service.
TEST_F(ISubSystemMGRTest, EveryRunModeWithAHandlerEndsInOnRunModeEntered)
{
    const struct {
        ERunModes runMode;
        ESYMISubModes subMode;
        std::int32_t enteredAs;
        int serviceHandler;
    } cases[] = {
        {Sewing, Idle, Sewing, 0},
        {Embroidery, Default, Embroidery, 0},
        {Service, SensorVoltages, Service, 1},
        {SYMI::Setup, SettingsSewing, SYMI::Setup, 0},
        {ProductionTest, TestStartStopUnit, ProductionTest, 1},  // through the Service handler
        {UICalibration, CalibrateTouch, UICalibration, 0},
        {StitchRegulator, StitchRegulatorFreeHand, StitchRegulator, 0},
        {Serger, Default, Serger, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runMode);
        CRecordingMGR manager;
        // Without this reset the second case would find done at 2 instead of 1.
        callback = {};
        manager.doEnterRunMode(c.runMode, c.subMode, token());
        ASSERT_EQ(manager.entered.size(), 1u);
        EXPECT_EQ(manager.entered[0], std::make_pair(c.enteredAs, std::int32_t(c.subMode)));
        EXPECT_EQ(manager.serviceHandler, c.serviceHandler);
        EXPECT_EQ(manager.getRunMode(), c.runMode);
        EXPECT_EQ(manager.getSubMode(), c.subMode);
        EXPECT_EQ(callback.done, 1);
    }
}

// Five steps with one token each must give five confirmations. Only the last step enters a mode,
// so Embroidery is what remains, not the Service mode that was merely prepared.
TEST_F(ISubSystemMGRTest, AManagerWithoutOverridesConfirmsEveryTokenStepAtOnce)
{
    CPlainMGR manager;
    const std::vector<std::function<void(CConfirmationTokenPtr)>> steps = {
        [&](CConfirmationTokenPtr t) { manager.doCalibrate(t); },
        [&](CConfirmationTokenPtr t) { manager.doPostCalibrate(t); },
        [&](CConfirmationTokenPtr t) { manager.doPrepareModeChange(Service, SensorKnobs, t); },
        [&](CConfirmationTokenPtr t) { manager.doPrepareTerminate(t); },
        [&](CConfirmationTokenPtr t) { manager.doEnterRunMode(Embroidery, UserEmbroidery, t); },
    };
    for (const auto& step : steps) step(token());
    EXPECT_EQ(callback.done, static_cast<int>(steps.size()));
    EXPECT_EQ(callback.fatal, 0);
    EXPECT_EQ(manager.getRunMode(), Embroidery);
    EXPECT_EQ(manager.getSubMode(), UserEmbroidery);
}

// Confirming would report a mode entered that nobody entered; stopping the process would let a
// request end the machine.
TEST_F(ISubSystemMGRTest, ARunModeWithoutHandlerFailsTheToken)
{
    // The fake controller is a fixture member, so it is taken out again at the end of the test,
    // before it is destroyed.
    TCSI::setTraceController(&traces);
    for (const std::int32_t runMode : {std::int32_t(Lomvara), std::int32_t(LAST_RUNMODE), 12, -1}) {
        SCOPED_TRACE(runMode);
        CRecordingMGR manager;
        callback = {};
        manager.doEnterRunMode(static_cast<ERunModes>(runMode), Idle, token());
        EXPECT_TRUE(manager.entered.empty());
        EXPECT_EQ(callback.fatal, 1);
        EXPECT_EQ(callback.done, 0);
        // The requested mode is stored although entering it failed; getRunMode alone does not show
        // that a mode was entered.
        EXPECT_EQ(manager.getRunMode(), runMode);
    }
    TCSI::setTraceController(nullptr);
}

TEST_F(ISubSystemMGRTest, AGetterWithoutManagerGivesNullAndASetterRefusesNull)
{
    static SYMI::CSubSystemInstance<CPlainMGR> slot;
    EXPECT_EQ(slot.get(), nullptr);
    // The refusal ends the process, so the call runs in a death test's child and the slot in this
    // process stays empty.
    EXPECT_DEATH(slot.set(nullptr), "");
    // A lookup reported while no system manager exists (a thread still running at the end)
    // is dropped.
    CPlainMGR manager;
    SYMI::reportRelation(&manager);
}
