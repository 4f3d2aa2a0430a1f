// The parameter actions: change actions send the value in the parameter's catalogue type, step
// actions step from the last announcement within the range, things are off until their
// application initializes them, the factory's actions and the edit box, and the bus check of
// the message actions.
#include "ParameterUITesting.h"

#include "ui/UICUtil/CUIActionAlterParameter.h"
#include "ui/UICUtil/CUIActionAlterParameterFactory.h"
#include "ui/UICUtil/CUIActionEditParameter.h"
#include "ui/UICUtil/CUIActionMsg.h"
#include "ui/UICUtil/TraceChannel.h"

using namespace param_ui_testing;
using namespace UICUtil;

namespace {

// One parameter for each type, since the catalogue type decides how a sent value is written: 1 or
// 0 for a bool, plain digits for a long, an exponent form for a float and quotes around a string.
constexpr std::int32_t kBool = 39;     // SEW_NEEDLE_STOP_POSITION_IS_UP
constexpr std::int32_t kLong = 307;    // SEW_SPEED_LIMIT
constexpr std::int32_t kFloat = 214;   // SEW_OFFSET_X
constexpr std::int32_t kString = 234;  // QEL_FEATURE_STRING_VALUE

class ParameterActionsTest : public ParamUITest {};

}  // namespace

TEST_F(ParameterActionsTest, ChangeActionsSendTheValueInTheCatalogueTypeAndAFixedValueWins)
{
    requests({kBool, kLong, kFloat});
    // The flag fixed chooses the constructor, and fixedValue is read only when it is set. The
    // value in executed is passed to execute in both cases.
    struct Case {
        std::int32_t id;
        bool fixed;
        float fixedValue, executed;
        std::string sent;
    };
    // A bool is 1 only for a value above 0, so 0.3 gives 1 and -2.0 gives 0. A long is truncated
    // toward 0, so -1.7 gives -1, and 3e10 is held at the largest 32-bit value. With a fixed 5,
    // the executed 9 is ignored.
    const Case cases[] = {
        {kBool, false, 0, 0.3f, "change 39=1 "},
        {kBool, false, 0, 0.0f, "change 39=0 "},
        {kBool, false, 0, -2.0f, "change 39=0 "},
        {kLong, false, 0, -1.7f, "change 307=-1 "},
        {kLong, false, 0, 3e10f, "change 307=2147483647 "},
        {kLong, true, 5, 9.0f, "change 307=5 "},
        {kFloat, false, 0, 2.5f, "change 214=2.50000000e+00 "},
    };
    for (const Case& c : cases) {
        ui.run([&] {
            MMU::CRcPtr<CUIActionChangeParameter> action(c.fixed ? new CUIActionChangeParameter(c.id, c.fixedValue)
                                                                 : new CUIActionChangeParameter(c.id));
            action->execute(c.executed);
        });
        // Each round expects its own change alone, so taken has to empty the record as it returns
        // it.
        EXPECT_EQ(taken(), std::vector<std::string>{c.sent}) << c.id << " with " << c.executed;
    }
    // The factory's change action types its value alike and ignores the execute value.
    ui.run([&] {
        // The 0.3 given here becomes 1. The -5 passed to execute would have produced 0 if it were
        // used.
        MMU::CRcPtr<UICI::IUIAction> action(CUIActionAlterParameterFactory::createChangeAction(kBool, 0.3f));
        action->execute(-5.0f);
    });
    EXPECT_EQ(taken(), std::vector<std::string>{"change 39=1 "});
}

TEST_F(ParameterActionsTest, AnAlterActionIsOffFromCreateUntilInitializeAndAfterDeinitialize)
{
    requests({kLong});
    CUIActionChangeParameter* action = nullptr;
    ui.run([&] {
        action = new CUIActionChangeParameter(kLong);
        // The off state begins with create: the actions in the test above were never created and
        // send at once. Here 1 and 3 fall outside the span from initialize to deinitialize and are
        // dropped, so only 2 is sent.
        EXPECT_TRUE(action->create());
        EXPECT_TRUE(action->connect());
        action->execute(1.0f);
        action->initialize(freeToken());
        action->execute(2.0f);
        action->deinitialize(freeToken());
        action->execute(3.0f);
        action->terminate();  // the last reference: the action goes
    });
    EXPECT_EQ(taken(), std::vector<std::string>{"change 307=2 "});
}

TEST_F(ParameterActionsTest, StepActionsStepFromTheLastAnnouncementAndStopAtTheRange)
{
    requests({kFloat, kLong});
    // The range is announced along with the value. The float starts at 0.5 between 0 and 1, the
    // long at 800 between 0 and 1000.
    announce(kFloat, new CVariant(0.5f), new CVariant(0.0f), new CVariant(1.0f));
    announce(kLong, new CVariant(800), new CVariant(0), new CVariant(1000));
    std::vector<std::string> sent;
    MMU::CRcPtr<CUIActionIncrementParameter> lower;
    ui.run([&] { lower = new CUIActionIncrementParameter(kFloat, -0.25f); });
    // The steps run 0.5 to 0.25, 0.25 to 0, and then stay at 0 because the range ends there. The
    // executed 7 plays no part, since the action has a fixed step of -0.25.
    for (int i = 0; i < 3; ++i) {
        ui.run([&] { lower->execute(7.0f); });
        const std::vector<std::string> step = taken();
        ASSERT_EQ(step.size(), 1u);
        sent.push_back(step[0]);
        // The parameter package would announce what it applied.
        const float now = std::stof(step[0].substr(step[0].find('=') + 1));
        // The action steps from the last announcement, not from what it last sent. Without this
        // line all three rounds would start from 0.5 and send 0.25.
        announce(kFloat, new CVariant(now), new CVariant(0.0f), new CVariant(1.0f));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"change 214=2.50000000e-01 ", "change 214=0.00000000e+00 ",
                                              "change 214=0.00000000e+00 "}));
    // Without a fixed step the execute value is the step.
    ui.run([&] {
        // 800 plus the executed 150 gives 950, which lies within the range.
        MMU::CRcPtr<CUIActionIncrementParameter> free(new CUIActionIncrementParameter(kLong));
        free->execute(150.0f);
        lower = nullptr;
    });
    // A float step of a long parameter; the parameter package converts it.
    EXPECT_EQ(taken(), std::vector<std::string>{"change 307=9.50000000e+02 "});
}

TEST_F(ParameterActionsTest, TheFactoryStepActionStepsEachPairButThoseWithIdMinusOne)
{
    requests({kFloat, kLong});
    announce(kFloat, new CVariant(0.5f));
    announce(kLong, new CVariant(800));
    CUIActionAlterParameterFactory* factory = new CUIActionAlterParameterFactory;
    EXPECT_TRUE(factory->connect());
    ui.run([&] {
        // The first pair gives 0.5 + 0.25 = 0.75. The second pair has id -1, so its step of 3 is
        // skipped.
        MMU::CRcPtr<UICI::IUIAction> only(CUIActionAlterParameterFactory::createIncrementAction(kFloat, 0.25f, -1, 3.0f));
        only->execute(0.0f);
        // Long parameters step by the step truncated toward 0.
        MMU::CRcPtr<UICI::IUIAction> both(CUIActionAlterParameterFactory::createIncrementAction(kLong, -10.9f, kFloat, -0.5f));
        both->execute(0.0f);
    });
    factory->terminate();
    EXPECT_EQ(taken(), (std::vector<std::string>{"change 214=7.50000000e-01 ", "change 307=790 ", "change 214=0.00000000e+00 "}));
}

TEST_F(ParameterActionsTest, TheEditActionSendsTheConfirmedEntryOnceAndNothingWhenDeclined)
{
    requests({kString});
    // The box declines until confirm is set, which is why the first execute sends nothing although
    // a box was opened.
    AnsweringBoxes* box = boxes();
    announce(kString, new CVariant("dealer"));
    MMU::CRcPtr<CUIActionEditParameter> edit;
    ui.run([&] {
        edit = new CUIActionEditParameter(kString, 5);
        edit->execute(0.0f);
    });
    EXPECT_TRUE(taken().empty()) << "declined";
    box->confirm = true;
    // A function and not a value, so that a new variant is made when the box asks for an entry.
    box->entry = [] { return new CVariant("Halvorn Service"); };
    ui.run([&] { edit->execute(0.0f); });
    EXPECT_EQ(taken(), std::vector<std::string>{"change 234=\"Halvorn Service\""}) << "no save follows";
    // Id -1 opens no box.
    ui.run([&] {
        // The box kind 6 tells this action from the one above. The list of kinds below holds just
        // two 5s, so no box was opened for id -1.
        MMU::CRcPtr<CUIActionEditParameter> none(new CUIActionEditParameter(-1, 6));
        none->execute(0.0f);
        edit = nullptr;
    });
    EXPECT_EQ(box->kinds, (std::vector<std::int32_t>{5, 5}));
    // Editing only requests the change. The last announced value stays as it was until a new
    // announcement arrives.
    EXPECT_EQ(PARI::CMsgPARParameterChanged::getLastParameter(kString)->getValue(CParameter::Temp, true)->getString(), "dealer")
        << "the announcement is not touched";
}

TEST_F(ParameterActionsTest, AMessageActionHoldsItselfAsAThingAndConnectsWithTheBus)
{
    // The using line keeps the base class's execute overloads visible, which the override would
    // otherwise hide.
    struct Send : CUIActionMsg {
        using IUIAction::execute;
        void execute(float) override {}
    };
    MMU::CRcPtr<Send> action(new Send);
    EXPECT_TRUE(action->create());
    // One reference is held by the smart pointer and one by the action itself since create.
    // Terminate drops its own, which leaves 1.
    EXPECT_EQ(action->getRefCount(), 2);
    EXPECT_TRUE(action->connect());
    action->terminate();
    EXPECT_EQ(action->getRefCount(), 1);
}
