// The position, presser-foot alert and security models over announced parameters.
#include "ui/UICI/UICITesting.h"

#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewPositionAndAlertModels.h"

namespace {

using UICSew::CUICSewModelPositionAtCombiBegin;
using UICSew::CUICSewModelRecommendedPresserFootAlert;
using UICSew::CUICSewModelSecuritySelected;

// Counts notifications. The count is raised on the UI thread, so a test flushes the UI before it
// reads it.
class Counter : public UIF::CUIFModelCB {
public:
    void onModelChanged() override { ++count; }
    int count = 0;
};

class SewPositionAndAlertModelsTest : public uici_testing::UIFrameTest {
protected:
    void TearDown() override
    {
        // The layout is reset through a static function, so it does not belong to one control and
        // has to be put back before the next test.
        UICSew::CUICSewControl::resetLayout();
        UIFrameTest::TearDown();
    }
    void text(std::int32_t id, const char* value) { announce(id, new PARI::CVariant(value)); }
    void none(std::int32_t id) { announce(id, nullptr); }
};

TEST_F(SewPositionAndAlertModelsTest, TheFootAlertComparesTheFootWithTheRecommendationItsTwinAndTheAlternatives)
{
    // A null text means that the parameter is not announced at all. State 1 shows as selected and
    // state 2 as active; state 0 is neither.
    struct Case {
        const char* foot;
        const char* recommendation;
        const char* alternatives;
        bool installed;
        std::int32_t state;
        const char* shown;
    };
    // A foot passes as the recommended one with or without the trailing C: K5 and K5N both satisfy
    // K5C and are shown as K5. With K9C recommended, K5 gives state 1 because K5C is among the
    // alternatives, while K7 is not and gives 2. The installed flag turns the same mismatch into 0
    // with an empty text.
    const Case cases[] = {
        {nullptr, "K5C", nullptr, false, 2, ""},
        {"K5", "K5C", nullptr, false, 0, "K5"},
        {"K5N", "K5C", nullptr, false, 0, "K5"},
        {"FAMILY_STANDARD", "K9C", nullptr, false, 2, "K2C"},
        {"K5", "K9C", "K5C, K9C", false, 1, "K5"},
        {"K7", "K9C", "K5C, K9C", false, 2, "K7"},
        {"K7", nullptr, nullptr, false, 0, "K7"},
        {"K7", "K9C", nullptr, true, 0, ""},
    };
    for (const Case& c : cases) {
        // Values announced for the previous case would otherwise still count where this case has
        // null.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        if (c.foot) text(350, c.foot);
        if (c.recommendation) text(217, c.recommendation);
        if (c.alternatives) text(218, c.alternatives);
        announce(248, new PARI::CVariant(c.installed));
        std::int32_t state = -1;
        std::string shown;
        bool active = false, selected = false;
        ui.run([&] {
            CUICSewModelRecommendedPresserFootAlert* model = CUICSewModelRecommendedPresserFootAlert::getInstance();
            model->recompute();
            state = model->getAlertState();
            shown = model->getValueTextProvider()->getText();
            active = model->isActive();
            selected = model->isSelected();
            // Deleting the model lets the next case get a new instance instead of one with old
            // state.
            delete model;
        });
        EXPECT_EQ(state, c.state) << (c.foot ? c.foot : "-");
        EXPECT_EQ(shown, c.shown) << (c.foot ? c.foot : "-");
        EXPECT_EQ(active, c.state == 2);
        EXPECT_EQ(selected, c.state == 1);
    }
}

TEST_F(SewPositionAndAlertModelsTest, TheFootAlertFollowsItsParametersAndIsMadeAgainAfterItWent)
{
    CUICSewModelRecommendedPresserFootAlert* first = nullptr;
    Counter changes;
    ui.run([&] {
        first = CUICSewModelRecommendedPresserFootAlert::getInstance();
        EXPECT_EQ(CUICSewModelRecommendedPresserFootAlert::getInstance(), first);
        first->attach(&changes);
    });
    text(217, "K5C");
    text(350, "K5");
    ui.flush();
    // One notification for each of the two announcements. The state is 0 because K5 is the twin of
    // K5C.
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(first->getAlertState(), 0);
    ui.run([&] {
        // The counter is detached before the model is deleted.
        first->detach(&changes);
        delete first;
        CUICSewModelRecommendedPresserFootAlert* second = CUICSewModelRecommendedPresserFootAlert::getInstance();
        // Only null is ruled out. Comparing with the first pointer would prove nothing, as the new
        // object may get the same address.
        EXPECT_NE(second, nullptr);
        delete second;
    });
}

TEST_F(SewPositionAndAlertModelsTest, ThePositionIsAtTheBeginningOnlyOutsideASewingRunAndStaysQuietDuringOne)
{
    // All indices start at 0 and combination mode, 81, is off, so the model starts at the
    // beginning. The values are announced before the model exists.
    for (std::int32_t id : {69, 70, 71}) announce(id, new PARI::CVariant(std::int32_t(0)));
    announce(215, new PARI::CVariant(0.5f));
    announce(81, new PARI::CVariant(false));
    UICI::CUIParameters* parameters = nullptr;
    CUICSewModelPositionAtCombiBegin* model = nullptr;
    Counter changes;
    ui.run([&] {
        parameters = new UICI::CUIParameters;
        model = CUICSewModelPositionAtCombiBegin::getInstance(parameters);
        model->attach(&changes);
    });
    auto selected = [&] {
        bool at = false;
        ui.run([&] { at = model->isSelected(); });
        return at;
    };
    EXPECT_TRUE(selected());
    announce(70, new PARI::CVariant(std::int32_t(2)));
    EXPECT_FALSE(selected());
    announce(70, new PARI::CVariant(std::int32_t(0)));
    EXPECT_TRUE(selected());
    // Earlier steps have notified too, so the checks below count from here.
    const int before = changes.count;

    ui.run([&] { USSI::CMsgUSSSet::CMsgUSSSetSender().send(true); });
    ui.flush();
    // Starting the run turns the selection off, which is one notification.
    EXPECT_EQ(changes.count, before + 1);
    EXPECT_FALSE(selected());
    announce(71, new PARI::CVariant(std::int32_t(1)));
    announce(69, new PARI::CVariant(std::int32_t(3)));
    // During the run the changes of 71 and 69 are not passed on, and the count stands still.
    EXPECT_EQ(changes.count, before + 1);
    EXPECT_FALSE(selected());

    ui.run([&] { USSI::CMsgUSSSet::CMsgUSSSetSender().send(false); });
    ui.flush();
    EXPECT_EQ(changes.count, before + 2);
    // Selected again although 71 is now 1 and 69 is 3: outside combination mode these two do not
    // matter, only 70 does, as the steps before the run showed.
    EXPECT_TRUE(selected());
    // In combination mode the pattern index counts too.
    announce(81, new PARI::CVariant(true));
    EXPECT_FALSE(selected());
    ui.run([&] {
        model->detach(&changes);
        // The model was made with the parameters, so it is deleted before them.
        delete model;
        delete parameters;
    });
}

TEST_F(SewPositionAndAlertModelsTest, SecurityIsSelectedWhenPlateOrNeedleDiffersFromItsStandard)
{
    // The standard is announced as the default and the present value as the last argument. Minimum
    // and maximum are left out.
    auto real = [&](std::int32_t id, float standard, float now) {
        announce(id, new PARI::CVariant(standard), nullptr, nullptr, new PARI::CVariant(now));
    };
    auto named = [&](std::int32_t id, const char* standard, const char* now) {
        announce(id, new PARI::CVariant(standard), nullptr, nullptr, new PARI::CVariant(now));
    };
    CUICSewModelSecuritySelected* model = nullptr;
    ui.run([&] { model = new CUICSewModelSecuritySelected; });
    auto selected = [&] {
        bool on = false;
        ui.run([&] { on = model->isSelected(); });
        return on;
    };
    real(65, 0.8f, 0.8f);
    named(525, "STANDARD", "STANDARD");
    named(534, "80", "80");
    // Each announced value equals its standard; 67 has not been announced yet.
    EXPECT_FALSE(selected());
    real(67, 9.0f, 5.5f);
    EXPECT_TRUE(selected());
    // 67 goes back to its standard first, so that only the needle, 90 against 80, can cause the
    // selection that follows.
    real(67, 9.0f, 9.0f);
    named(534, "80", "90");
    EXPECT_TRUE(selected());
    ui.run([&] { delete model; });
}

}  // namespace
