// The item table and the condition servers: parameter servers (with the presser foot's delay
// and the change request of a violated item), the tools servers of the embroidery layer modes,
// the sewing-foot text server and the needle position server.
#include "ConditionTesting.h"

#include "commands/CCV/CCVCommonConditionServer.h"
#include "commands/CCV/CEmbroideryToolsServer.h"
#include "commands/CCV/ConditionParameters.h"
#include "commands/CCVI/ConditionItems.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"

using namespace condition_testing;

namespace {

TEST(ConditionItemsTest, NamesAreFoundExactlyAndTheMarkersAreNoItems)
{
    // The search respects case, and 0 stands for "no such item", which is also the answer for both
    // markers and for an empty name.
    const struct {
        const char* name;
        std::int32_t item;
    } cases[] = {{"FeedDogRaised", 20}, {"False", 69},      {"AdequateSewingTool", 1}, {"UNDEFINED", 0},
                 {"LAST_ENUM", 0},      {"feeddograised", 0}, {"", 0},                 {"ThreadIsCut", 68}};
    for (const auto& c : cases) EXPECT_EQ(CCVI::conditionItemFromName(c.name), c.item) << c.name;
    // Each index must lead back to itself through its name. Index 0 holds too, because a name that
    // is no item also gives 0.
    for (std::int32_t item = 0; item < CCVI::kConditionItemCount; ++item) {
        EXPECT_EQ(CCVI::conditionItemFromName(CCVI::conditionItemName(item)), item);
    }
    // An index past the table yields a name here, whereas asking for its observer count is a
    // failed check.
    EXPECT_STREQ(CCVI::conditionItemName(70), "UNDEFINED");
}

class ConditionServersTest : public ConditionTest {
protected:
    void SetUp() override
    {
        ConditionTest::SetUp();
        servers = &makeOn<CCV::CCVCommonConditionServer>(ccv);
        // The servers report their first states when they are made. Settling here puts those
        // entries into the journal before a test starts to read or drop them.
        settle();
    }
    void announceText(std::int32_t id, const char* text) { announce(id, new PARI::CVariant(std::string(text))); }
    // The blank after the number keeps item 2 from matching entries of item 23.
    std::vector<std::string> statesOf(std::int32_t item) { return journal.take("State " + std::to_string(item) + " "); }

    CCV::CCVCommonConditionServer* servers = nullptr;
};

TEST_F(ConditionServersTest, TheServersFirstReportTheirParameterItemsUnfulfilled)
{
    EXPECT_EQ(servers->size(), 17u);
    const std::vector<std::string> first = journal.take();
    // The entries are searched for one by one, so the order in which the servers report does not
    // matter.
    for (const char* state : {"State 20 0 0", "State 19 0 0", "State 24 0 0", "State 23 0 0", "State 3 0 0",
                              "State 55 0 0", "State 54 0 0", "State 65 0 0", "State 66 0 0", "State 16 0 0"}) {
        EXPECT_NE(std::find(first.begin(), first.end(), state), first.end()) << state;
    }
    announceBool(CCV::ParamId::FeedDogIsUp, true);
    // Item 19 expects the opposite of item 20 but is unfulfilled already, and a state that does
    // not change is held back. Only when the feed dog goes down do both items change, which gives
    // two entries.
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"State 20 1 0"}));
    announceBool(CCV::ParamId::FeedDogIsUp, false);
    const std::vector<std::string> down = journal.take();
    EXPECT_EQ(down.size(), 2u);
    EXPECT_NE(std::find(down.begin(), down.end(), "State 20 0 0"), down.end());
    EXPECT_NE(std::find(down.begin(), down.end(), "State 19 1 0"), down.end());
}

TEST_F(ConditionServersTest, ThePresserFootCountsAsNotLoweredOnlyWhenItStaysUp600Ms)
{
    journal.take();
    announceBool(CCV::ParamId::PresserFootIsUp, false);
    EXPECT_EQ(statesOf(23), std::vector<std::string>{"State 23 1 0"});
    // Going up starts the delay and going down within it must cancel it. The 30 and 40 steps
    // together would outlast the delay, which the second half shows to end between 50 and 70
    // steps.
    announceBool(CCV::ParamId::PresserFootIsUp, true);
    step(30);
    announceBool(CCV::ParamId::PresserFootIsUp, false);
    step(40);
    settle();
    EXPECT_TRUE(statesOf(23).empty()) << "up and down again within 600 ms";

    announceBool(CCV::ParamId::PresserFootIsUp, true);
    step(50);
    settle();
    EXPECT_TRUE(statesOf(23).empty());
    step(20);
    settle();
    EXPECT_EQ(statesOf(23), std::vector<std::string>{"State 23 0 0"});
}

TEST_F(ConditionServersTest, AViolatedItemAsksTheParametersOwnerForTheExpectedValue)
{
    onPkg([](Senders& s) { s.violations.send(std::int32_t(20)); });
    EXPECT_TRUE(journal.take("Request").empty()) << "nobody owns the feed dog";
    makeOn<ParameterOwner>(pkg, &journal, CCV::ParamId::FeedDogIsUp);
    onPkg([](Senders& s) { s.violations.send(std::int32_t(20)); });
    // Items 20 and 19 depend on the same parameter with opposite expected values, so their
    // violations ask its owner for 1 and for 0.
    EXPECT_EQ(journal.take("Request"), std::vector<std::string>{"Request 55 1"});
    onPkg([](Senders& s) { s.violations.send(std::int32_t(19)); });
    EXPECT_EQ(journal.take("Request"), std::vector<std::string>{"Request 55 0"});
}

TEST_F(ConditionServersTest, TheToolsServerOfTheLayerModeJudgesTheMountedTools)
{
    journal.take();
    announceText(CCV::ParamId::PresserFootRecommendation, "F1");
    announceText(CCV::ParamId::StitchPlateRecommendation, "S1");
    announceText(CCV::ParamId::NeedleRecommendation, "N1");
    announceText(CCV::ParamId::NeedleAlternatives, "N7 ,  N2 ,N3");
    announceText(CCV::ParamId::PresserFootName, "F1");
    announceText(CCV::ParamId::StitchPlateName, "S1");
    announceText(CCV::ParamId::NeedleName, "N1");
    // Whatever the tool announcements caused is dropped, so that the next entries come from the
    // change of the layer mode alone.
    journal.take();
    announce(CCV::ParamId::LayerMode, new PARI::CVariant(std::int32_t(3)));
    EXPECT_EQ(journal.take("State "), std::vector<std::string>{"State 58 1 0"}) << "only item 58 in mode 3";
    // Each change of the needle, judged again: recommended, listed among the alternatives
    // (with blanks around it), or neither.
    const struct {
        // The cases alternate between unfulfilled and fulfilled because an unchanged state would
        // not be reported again. "N7x" shows that an alternative has to match as a whole: the
        // listed "N7" is not enough. An unsuitable needle also asks for the user's confirmation,
        // the last 1 in the state.
        const char* needle;
        const char* state;
    } cases[] = {{"N9", "State 58 0 1"}, {"N2", "State 58 1 0"}, {"N8", "State 58 0 1"}, {"N3", "State 58 1 0"},
                 {"N7x", "State 58 0 1"}, {"N1", "State 58 1 0"}};
    for (const auto& c : cases) {
        announceText(CCV::ParamId::NeedleName, c.needle);
        EXPECT_EQ(journal.take("State "), std::vector<std::string>{c.state}) << c.needle;
    }
}

TEST_F(ConditionServersTest, WithoutAPresserFootRecommendationTheToolsAreNotSuitable)
{
    announce(CCV::ParamId::LayerMode, new PARI::CVariant(std::int32_t(0)));
    // In mode 0 item 62 carries the judgement. Without a recommended foot it is unfulfilled and
    // asks for confirmation.
    EXPECT_EQ(journal.take("State 62"), std::vector<std::string>{"State 62 0 1"});
    announceText(CCV::ParamId::PresserFootRecommendation, "F1");
    announceText(CCV::ParamId::PresserFootName, "F1");
    // One entry for two announcements: the recommendation alone leaves the state as it was, and
    // only the matching foot name changes it.
    EXPECT_EQ(journal.take("State 62"), std::vector<std::string>{"State 62 1 0"}) << "no stitch plate or needle asked for";
}

TEST_F(ConditionServersTest, TheSewingFootItemNeedsANameOtherThanTheFootThatIsNoSewingFoot)
{
    journal.take();
    announceText(CCV::ParamId::PresserFootName, "STANDARD");
    EXPECT_EQ(statesOf(16), std::vector<std::string>{"State 16 1 0"});
    announceText(CCV::ParamId::PresserFootName, CCV::kNoSewingFootName);
    EXPECT_EQ(statesOf(16), std::vector<std::string>{"State 16 0 0"});
    // The parameter arrives as a number instead of text. The item is unfulfilled already, so
    // nothing is reported.
    announce(CCV::ParamId::PresserFootName, new PARI::CVariant(std::int32_t(5)));
    EXPECT_TRUE(statesOf(16).empty()) << "a number is no name: still unfulfilled";
}

TEST_F(ConditionServersTest, TheNeedleServerHearsItsWindowOnlyWhileTheDriveStands)
{
    journal.take();
    auto& window = makeOn<UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedSender>(pkg);
    const auto edge = [&](bool in) {
        pkg.run([&] { window.send(std::string("CCV_NeedleTop"), in, std::int32_t(1), std::int32_t(500)); });
        settle();
    };
    edge(true);
    EXPECT_EQ(statesOf(21), std::vector<std::string>{"State 21 1 0"});
    // With drive state 1 the edge out of the window has no effect on item 21. Once the state is
    // back at 0, the same edge is sent again and gives the report.
    onPkg([](Senders& s) { s.driveStates.send(std::int32_t(1)); });
    edge(false);
    EXPECT_TRUE(statesOf(21).empty());
    onPkg([](Senders& s) { s.driveStates.send(std::int32_t(0)); });
    edge(false);
    EXPECT_EQ(statesOf(21), std::vector<std::string>{"State 21 0 0"});
}

TEST_F(ConditionServersTest, AnItemMessageWithoutAKnownItemNameReachesNobody)
{
    journal.take();
    // As the factory makes it before it reads a name, or after reading one the table lacks.
    CCVI::CMsgCCVConditionItemViolated* unknown = CCVI::CMsgCCVConditionItemViolated::create(false);
    EXPECT_EQ(unknown->getConditionItem(), 0);
    // This starts as true so that the false expected below can only have been written by
    // sendMessage.
    bool taken = true;
    pkg.run([&] { from->violations.sendMessage(*unknown, nullptr, &taken); });
    settle();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(journal.take().empty());
    // The message is dropped with exactly one logged line under the name of its class.
    EXPECT_EQ(lines.texts("CMsgCCVConditionItemViolated").size(), 1u);
}

}  // namespace
