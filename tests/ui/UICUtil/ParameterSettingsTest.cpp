// The parameter settings: snapshots put back, clear, apply and revert in their order, factory
// resets with the stitch-settings bus message, the reset selector, the auto save a second after
// the last change on the stepped clock, and the modified percentage with its animation.
#include "ParameterUITesting.h"

#include "messaging/MSBI/SewMessages.h"
#include "support/ScopedOSService.h"
#include "ui/UICI/CUIActionContainer.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICUtil/CUIActionMsg.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIActionParamSettings.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICUtil/CUIModelAutoSaveParams.h"
#include "ui/UICUtil/CUIModelModifiedPercentage.h"
#include "ui/UICUtil/CUIModelResetToFactory.h"

using namespace param_ui_testing;
using namespace UICUtil;

namespace {

constexpr std::int32_t kSpeedLimit = 307;  // SEW_SPEED_LIMIT, stored with its set
constexpr std::int32_t kTimeWorking = 470;  // QEL_TIME_WORKING, published by the machine

// Keeps the clock and the UI worker in lockstep, so that a check made after advance() sees the
// result of each tick up to that moment.
class ParameterSettingsTest : public ParamUITest {
protected:
    // Steps the clock by the milliseconds, letting the UI worker take each tick.
    void advance(int ms)
    {
        // Ten milliseconds make one step and a remainder is dropped: advance(490) makes 49 steps,
        // advance(15) just one. The flush sits inside the loop so that the worker handles each
        // tick before the next is made. With a single flush at the end, ticks could pile up and
        // timed values would be read too early.
        for (int i = 0; i < ms / 10; ++i) {
            step();
            ui.flush();
        }
    }
};

// An action that notes its runs into a shared list.
struct Noting : UICI::IUIAction {
    // Keeps a reference to the caller's list, so the list must outlive the action. The using
    // declaration keeps the other execute overloads visible, which the override would otherwise
    // hide.
    Noting(std::vector<std::string>& seen, std::string name) : m_seen(seen), m_name(std::move(name)) {}
    using IUIAction::execute;
    void execute(float) override { m_seen.push_back(m_name); }
    std::vector<std::string>& m_seen;
    std::string m_name;
};

// Records each call, repeats included, so a test can check how often and in which order the scope
// was told.
struct Sink : PARI::IAppScope {
    void setAppScope(std::int32_t scope) override { told.push_back(scope); }
    std::vector<std::int32_t> told;
};

}  // namespace

TEST_F(ParameterSettingsTest, ASnapshotIsPutBackAsOftenAsAskedAndSkipsWhatWasNeverAnnounced)
{
    // The log listens to 308 as well, so a change request for this id, which is never announced,
    // would show up as a line of its own.
    requests({kSpeedLimit, 308});
    announce(kSpeedLimit, new CVariant(800));
    std::unique_ptr<UICI::CUIParameters> parameters;
    CUIActionSaveRestoreParams* snapshot = nullptr;
    MMU::CRcPtr<UICI::IUIAction> save, restore;
    ui.run([&] {
        parameters = std::make_unique<UICI::CUIParameters>();
        snapshot = new CUIActionSaveRestoreParams(parameters.get());
        EXPECT_TRUE(snapshot->create());
        EXPECT_TRUE(snapshot->connect());
        save = snapshot->createSaveAction(kSpeedLimit, 308);
        restore = snapshot->createRestoreAction();
        save->execute(0.0f);
        // The count covers the ids asked for, not the values found: 308 has no value yet but is
        // counted.
        EXPECT_EQ(snapshot->getSavedCount(), 2u);
    });
    // The current value moves to 450 after the save, so a restore that sent the current value
    // instead of the saved 800 would be noticed.
    announce(kSpeedLimit, new CVariant(450));
    ui.run([&] {
        restore->execute(0.0f);
        restore->execute(0.0f);
    });
    EXPECT_EQ(taken(), (std::vector<std::string>{"change 307=800 ", "change 307=800 "}));
    // The snapshot works on a plain pointer to the parameters, so it is terminated and the actions
    // are let go before the parameters are destroyed, all on the UI worker.
    ui.run([&] {
        snapshot->terminate();
        save = nullptr;
        restore = nullptr;
        parameters.reset();
    });
}

TEST_F(ParameterSettingsTest, RevertClearsTempThenUserThenSavesAndDoesNothingBeforeCreate)
{
    requests();
    ui.run([&] {
        auto* revert = new CUIActionParamRevertAndSave;
        // Run before create() it must send nothing. A request from here would stand in front of
        // the first "clear 2" expected below.
        revert->execute(0.0f);
        EXPECT_TRUE(revert->create());
        EXPECT_TRUE(revert->connect());
        revert->execute(0.0f);
        auto* apply = new CUIActionParamApplyAndSave;
        EXPECT_TRUE(apply->create());
        apply->execute(0.0f);
        auto* clear = new CUIActionParamClearSettings(2);
        EXPECT_TRUE(clear->create());
        clear->execute(0.0f);
        revert->terminate();
        apply->terminate();
        clear->terminate();
        delete revert;
        delete apply;
    });
    // The first three lines come from the one effective revert, the fourth from apply, which only
    // saves, and the last from the plain clear of layer 2.
    EXPECT_EQ(taken(), (std::vector<std::string>{"clear 2", "clear 1", "save", "save", "clear 2"}));
}

TEST_F(ParameterSettingsTest, FactoryResetsOfTheSewingScopesAlsoResetTheStitchSettings)
{
    requests();
    bus_testing::RecordingHandler& sewing = handler("SEW");
    std::vector<std::pair<std::int32_t, std::int32_t>> stitchResets;
    // The cast is unchecked, so the handler must be given no other kind of message than the one
    // accepted below.
    sewing.onVisit = [&](const MSBI::IMsg& m) {
        const auto& reset = static_cast<const MSBI::CMsgSewResetStitchSettings&>(m);
        stitchResets.emplace_back(reset.getLayer(), reset.getSecondValue());
    };
    sewing.setAccepting(MSBI::kMsgSewResetStitchSettings, true);
    sewing.subscribe(5);
    struct Case {
        std::int32_t scope;
        bool stitches;
    };
    for (const Case c : {Case{4, false}, Case{8, true}, Case{12, true}, Case{16, false}}) {
        ui.run([&] {
            // Unlike the revert action above, this one is executed without create() or connect()
            // and still sends its request.
            MMU::CRcPtr<CUIActionParamResetAllToFactory> reset(new CUIActionParamResetAllToFactory(c.scope));
            reset->execute(0.0f);
        });
        // The stitch message travels over the bus, so it has to be delivered before the list is
        // looked at.
        flushBus();
        EXPECT_EQ(taken(), std::vector<std::string>{"reset " + std::to_string(c.scope)});
        // The count is checked apart from the contents, because the loop below passes without a
        // check when nothing arrived. Scopes 8 and 12 (8 + 4) give one message, 4 and 16 none.
        EXPECT_EQ(stitchResets.size(), c.stitches ? 1u : 0u) << c.scope;
        for (const auto& [layer, second] : stitchResets) EXPECT_EQ(std::make_pair(layer, second), std::make_pair(2, 1));
        stitchResets.clear();
    }
}

TEST_F(ParameterSettingsTest, TheResetSelectorMapsScopesToChoicesAndRunsTheFollowUpFirst)
{
    requests();
    std::vector<std::string> seen;
    Sink sink;
    CUIModelResetToFactory* model = nullptr;
    ui.run([&] {
        model = new CUIModelResetToFactory(4, new Noting(seen, "delete programs"), &sink);
        EXPECT_EQ(model->getAction(), nullptr);
        EXPECT_TRUE(model->create());
        EXPECT_TRUE(model->connect());
        EXPECT_EQ(model->getValue(), 1.0f);
        EXPECT_EQ(model->getDefault(), -1.0f);
        Observer observer;
        model->attach(&observer);
        // The choice is cut to a whole number and capped at 2: 1.9 gives choice 1 with scope 4,
        // and 5.0 gives choice 2 with scope 12. The last entry repeats scope 12 to show that an
        // unchanged choice still notifies, which makes four notifications.
        for (const auto& [choice, scope, value] : {std::tuple{0.0f, 8, 0.0f}, {1.9f, 4, 1.0f}, {5.0f, 12, 2.0f}, {2.0f, 12, 2.0f}}) {
            model->setValue(choice);
            EXPECT_EQ(model->getScope(), scope) << choice;
            EXPECT_EQ(model->getValue(), value) << choice;
        }
        model->detach(&observer);
        EXPECT_EQ(observer.count, 4);
        model->setValue(1.0f);
        model->getAction()->execute(0.0f);
        model->terminate();
    });
    // The leading 4 is the initial scope, told before any choice was set. The next four come from
    // the loop, and the last 4 from the choice made after the observer was detached.
    EXPECT_EQ(sink.told, (std::vector<std::int32_t>{4, 8, 4, 12, 12, 4}));
    EXPECT_EQ(seen, std::vector<std::string>{"delete programs"});
    EXPECT_EQ(taken(), std::vector<std::string>{"reset 4"});
    // Without a follow-up the reset itself is bound.
    ui.run([&] {
        auto* plain = new CUIModelResetToFactory(16, nullptr, nullptr);
        plain->create();
        // Scope 16 shows as choice 2, just as 12 does, yet the action below resets 16 and not 12.
        EXPECT_EQ(plain->getValue(), 2.0f);
        plain->getAction()->execute(0.0f);
        plain->terminate();
    });
    EXPECT_EQ(taken(), std::vector<std::string>{"reset 16"});
}

TEST_F(ParameterSettingsTest, AutoSaveSavesOnceASecondAfterTheLastOfABurstOfChanges)
{
    requests();
    CUIModelAutoSaveParams* model = nullptr;
    Observer observer;
    ui.run([&] {
        model = new CUIModelAutoSaveParams;
        // The test holds its own reference, so that the release at the end is what destroys the
        // model.
        model->addRef();
        model->attach(&observer);
    });
    for (int i = 0; i < 10; ++i) {
        announce(kSpeedLimit, new CVariant(500 + i));
        EXPECT_TRUE(model->isSelected());
        // Half a second is shorter than the delay, so each change restarts the wait. Counted from
        // the first change, the save would already fall due at the third round.
        advance(500);
        EXPECT_TRUE(taken().empty()) << "change " << i;
    }
    // The loop left 500 ms since the last change. These 490 bring it to 990, and the single step
    // after them completes the second.
    advance(490);
    EXPECT_TRUE(taken().empty());
    advance(10);
    EXPECT_EQ(taken(), std::vector<std::string>{"save"});
    EXPECT_FALSE(model->isSelected());
    EXPECT_EQ(observer.count, 2) << "unsaved once, saved once";
    // What the machine publishes by itself is no setting to save.
    announce(kTimeWorking, new CVariant(3));
    advance(1500);
    EXPECT_TRUE(taken().empty());
    EXPECT_FALSE(model->isSelected());
    // Destroyed with a change pending, it saves at once.
    announce(kSpeedLimit, new CVariant(700));
    advance(200);
    ui.run([&] {
        model->detach(&observer);
        model->release();
    });
    EXPECT_EQ(taken(), std::vector<std::string>{"save"});
    // The delay of the destroyed model would have run out by now, so a second save would show up
    // here.
    advance(1000);
    EXPECT_TRUE(taken().empty());
}

TEST_F(ParameterSettingsTest, TheModifiedPercentageMeasuresFromTheDefaultAndCountsUpInStepsOfFive)
{
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> source;
    MMU::CRcPtr<CUIModelModifiedPercentage> still, animated;
    ui.run([&] {
        source = new UIF::CUIFDefaultValueModel(50.0f);
        source->setDefault(50.0f);
        source->setMax(100.0f);
        still = new CUIModelModifiedPercentage(source.get(), false);
        // The range is 50 wide on either side of the default, so one unit is 2 %: 75 gives (75 -
        // 50) / 50 = 50 %, and 25 gives -50 %.
        for (const auto& [value, percent] : {std::pair{75.0f, 50.0f}, {25.0f, -50.0f}, {50.0f, 0.0f}, {100.0f, 100.0f}, {0.0f, -100.0f}}) {
            source->setValue(value);
            EXPECT_EQ(still->getValue(), percent) << value;
        }
        source->setValue(50.0f);
        EXPECT_FALSE(still->isSelected());
        animated = new CUIModelModifiedPercentage(source.get(), true);
        EXPECT_EQ(animated->getValue(), 0.0f);
        // Set in the same run, before the clock moves on, so that the first value read below is
        // still 0.
        source->setValue(61.5f);  // 23 %
    });
    std::vector<float> shown{animated->getValue()};
    for (int i = 0; i < 6; ++i) {
        advance(50);
        shown.push_back(animated->getValue());
    }
    // Each 50 ms adds 5 until the target is nearer than a full step: after 20 comes 23, not 25,
    // and there it stays.
    EXPECT_EQ(shown, (std::vector<float>{0, 5, 10, 15, 20, 23, 23}));
    EXPECT_TRUE(animated->isSelected());
    EXPECT_EQ(still->getValue(), 23.0f) << "without animation it jumps";
    // Animated again from 0 for the next change, down this time.
    ui.run([&] { source->setValue(45.0f); });  // -10 %
    // Two steps of 5 reach -10 only when counting from 0. Counting down from 23 would take seven
    // steps.
    advance(100);
    EXPECT_EQ(animated->getValue(), -10.0f);
    ui.run([&] {
        still = nullptr;
        animated = nullptr;
        source = nullptr;
    });
}

// Uses no bus fixture on purpose, so there is no bus manager for connect() to find.
TEST(ParameterSettingsBusTest, WithoutTheBusMessageAndSettingsActionsCannotConnect)
{
    ScopedOSService service;
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    struct Send : CUIActionMsg {
        using IUIAction::execute;
        void execute(float) override {}
    };
    MMU::CRcPtr<Send> message(new Send);
    MMU::CRcPtr<CUIActionParamClearSettings> clear(new CUIActionParamClearSettings(1));
    MMU::CRcPtr<CUIActionParamResetAllToFactory> reset(new CUIActionParamResetAllToFactory(8));
    EXPECT_FALSE(message->connect());
    EXPECT_FALSE(clear->connect());
    EXPECT_FALSE(reset->connect());
    // The collector is a local object, so it is unhooked before it goes out of scope.
    TCSI::setTraceController(nullptr);
    EXPECT_EQ(lines.texts("UICUtil"), (std::vector<std::string>{"CUIActionMsg: no MSBI::IMsgBusMGR available!",
                                                                "CUIActionParamSettings: no MSBI::IMsgBusMGR available!",
                                                                "CUIActionParamSettings: no MSBI::IMsgBusMGR available!"}));
}
