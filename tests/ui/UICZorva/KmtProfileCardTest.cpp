// The stitch-regulator window's profile editing card: the save deck following the difference
// from the stored profile, a step and a reset, profile 0 never stored, named or deleted, a
// save asking for a missing name, the name button, a delete moving the later profiles up and
// applying profile 0, and a golden dump.
#include "ui/UICZorva/KmtProfileTesting.h"

#include "ui/UICUtil/ParameterUITesting.h"

namespace kmt_profile_card_test {

using kmt_testing::kProfileIconX;
using kmt_testing::kProfileRowTop;
using PARI::CParameter;
using PARI::CVariant;

// The settings panel on the screen: content (55, 0), frame (18, 46); a row's buttons by their
// centres.
constexpr int kCardSettingsX = 55 + 18;
constexpr int kCardSettingsY = 46;
// Row tops relative to the frame; the first starts one pixel above it. With half a button height
// of 27, row 0 is tapped at y 72 and row 1 at y 129.
constexpr int kCardRowY[] = {-1, 56, 106, 163};
// The button centres come to x 150 for minus, 237 for reset and 323 for plus.
constexpr int kCardMinusX = kCardSettingsX + 46 + 31;
constexpr int kCardResetX = kCardSettingsX + 105 + 59;
constexpr int kCardPlusX = kCardSettingsX + 219 + 31;
constexpr int kCardSave[] = {kCardSettingsX + 318 + 37, kCardSettingsY + 166 + 24};
constexpr int kCardName[] = {55 + 61 + 124, 5 + 18};
constexpr int kCardDelete[] = {55 + 327 + 27, 3 + 19};
constexpr int kCardCrumb[] = {55 + 12 + 26, 8 + 15};

int rowY(int row)
{
    return kCardSettingsY + kCardRowY[row] + 27;
}

class KmtProfileCardTest : public kmt_testing::KmtProfileTest {
protected:
    void SetUp() override
    {
        KmtProfileTest::SetUp();
        // The factory takes the boxes, and the fixture keeps a plain pointer to script their
        // answers and read which kinds were opened. The fixture never deletes them itself;
        // TearDown leaves that to deleteInstance.
        boxes = new param_ui_testing::AnsweringBoxes;
        UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
    }
    void TearDown() override
    {
        UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
        KmtProfileTest::TearDown();
    }
    // From the list (its slide finished first), the state icon of the row (profile row - 1).
    void openCard(int row)
    {
        ticks(10);
        // Rows lie 43 apart and count from 1, so row 3 is tapped 86 below the first. The icon
        // opens the card in both its looks, but as the select icon it also requests the profile
        // and a save.
        tap(kProfileIconX, kProfileRowTop + 43 * (row - 1));
        ticks(25);
        ASSERT_EQ(card("profile.deck"), 1);
    }
    // Below, state 1 is the disabled look and 2 the lit one.
    int stateOf(const char* id)
    {
        int state = -1;
        ui.run([&] { state = widget(id).getStateIndex(); });
        return state;
    }

    param_ui_testing::AnsweringBoxes* boxes = nullptr;
};

TEST_F(KmtProfileCardTest, TheSaveDeckFollowsTheDifferenceFromTheStoredProfile)
{
    store(5);
    // Indexes count from 0 and rows from 1: index 2 is row 3, shown as number 3 with the name P3.
    // Its stored density (646) is 10 and its tension (14) is 0.7.
    current(2);
    live(2);
    openList();
    openCard(3);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"662 = 2", "save"})) << "the select icon chooses its profile";
    EXPECT_EQ(card("card.saveDeck"), 0) << "unchanged: save unavailable";
    EXPECT_EQ(numberOf("card.number"), 3.0f);
    EXPECT_EQ(textOf("card.name"), "P3");

    tap(kCardPlusX, rowY(1));
    EXPECT_EQ(requested(646), (std::vector<double>{11.0}));
    set(646, 11);
    // A tap only requests a value. The test plays the answer with set, and the deck then compares
    // the live 11 with the stored 10.
    EXPECT_EQ(card("card.saveDeck"), 1);
    EXPECT_EQ(stateOf("card.spi.reset"), 2) << "the changed row is lit";
    EXPECT_NE(stateOf("card.idle.reset"), 2);
    EXPECT_TRUE(enabled("w5269"));
    EXPECT_TRUE(matchesGolden("kmt-profile-card"));

    tap(kCardResetX, rowY(1));
    // The requested values are a running history, so 11 is still there, while sentSoFar starts
    // afresh after each reading.
    EXPECT_EQ(requested(646), (std::vector<double>{11.0, 10.0})) << "back to the stored value";
    set(646, 10);
    EXPECT_EQ(card("card.saveDeck"), 0);

    // The tension steps by 0.025 and its reset compares through the stored profile.
    tap(kCardMinusX, rowY(0));
    // One step down from the stored 0.7 gives 0.675; the tolerance is far below the 0.025 step.
    EXPECT_NEAR(requested(14).back(), 0.675, 1e-4);
    set(14, 0.675);
    EXPECT_EQ(card("card.saveDeck"), 1);
    tap(kCardResetX, rowY(0));
    EXPECT_NEAR(requested(14).back(), 0.7, 1e-4);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{})) << "changes are live, nothing is stored";
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{}));
}

TEST_F(KmtProfileCardTest, OnProfile0SaveNameAndDeleteAreDisabledAndDoNothing)
{
    store(3);
    current(0);
    live(0);
    set(14, 0.55);
    // The live tension of 0.55 differs from profile 0's stored 0.5, so row 1 carries the edit icon
    // and opening the card sends nothing.
    openList();
    openCard(1);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{})) << "the edit icon keeps the live settings";
    // The deck still follows the difference on profile 0; it is the button on it that is disabled.
    EXPECT_EQ(card("card.saveDeck"), 1);
    for (const char* id : {"w5269", "w5284", "w5272"}) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_EQ(stateOf("w5269"), 1) << "the disabled look";
    // Any box that did open would be confirmed, so a button wrongly left active would show up in
    // the checks below.
    boxes->confirm = true;
    for (const int* point : {kCardSave, kCardName, kCardDelete}) tap(point[0], point[1]);
    EXPECT_EQ(boxes->kinds, (std::vector<std::int32_t>{}));
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{}));
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{}));
    EXPECT_EQ(card("profile.deck"), 1);
    EXPECT_EQ(card("pageDeck"), 3);
}

TEST_F(KmtProfileCardTest, SavingWithoutANameAsksForOneAndStoresItOrDots)
{
    struct Case {
        bool confirm;
        const char* typed;
        const char* stored;
    };
    // A cancelled box and a confirmed but empty one both end in the name "...".
    const Case table[] = {{true, "Quilt", "Quilt"}, {false, "Quilt", "..."}, {true, "", "..."}};
    store(4);
    current(3);
    live(3);
    openList();
    for (const Case& c : table) {
        // The requested tables are never announced back, so every round starts again from the
        // stored P4 with density 10. The empty name and the 12 make the profile differ anew.
        liveName("");
        set(646, 12);
        openCard(4);
        sentSoFar();
        boxes->kinds.clear();
        boxes->confirm = c.confirm;
        const std::string typed = c.typed;
        // The lambda holds its own copy of the text, because the boxes keep it beyond this round,
        // and it builds a new variant for each call.
        boxes->entry = [typed] { return new CVariant(typed); };
        tap(kCardSave[0], kCardSave[1]);
        EXPECT_EQ(boxes->kinds, (std::vector<std::int32_t>{5})) << c.stored;
        const std::string stored = c.stored;
        // The live name (665) goes first, then each table is sent whole with only entry 3
        // replaced: density 12 is the last of 658, and the tension stays 0.8.
        EXPECT_EQ(tableRequests(), (std::vector<std::string>{"665: " + stored, "664: P1|P2|P3|" + stored, "658: 10|10|10|12",
                                                             "659: 300|300|300|300", "660: 1200|1200|1200|1200",
                                                             "661: 0.5|0.6|0.7|0.8"}));
        EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"save"}));
        EXPECT_EQ(card("profile.deck"), 0) << "back on the list";
    }
    // A live name is stored without a box.
    liveName("Quilt");
    openCard(4);
    boxes->kinds.clear();
    tap(kCardSave[0], kCardSave[1]);
    EXPECT_EQ(boxes->kinds, (std::vector<std::int32_t>{}));
    // The names table is now the first request, since the live name is already set and 665 need
    // not be sent.
    EXPECT_EQ(tableRequests().at(0), "664: P1|P2|P3|Quilt");
}

TEST_F(KmtProfileCardTest, TheNameButtonEditsTheLiveNameOnly)
{
    store(3);
    current(1);
    live(1);
    openList();
    openCard(2);
    sentSoFar();
    // The boxes have not been told to confirm yet, so this first entry is cancelled.
    tap(kCardName[0], kCardName[1]);
    EXPECT_EQ(boxes->kinds, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{})) << "cancelled";
    boxes->confirm = true;
    boxes->entry = [] { return new CVariant(std::string("Quilt")); };
    tap(kCardName[0], kCardName[1]);
    // Only the live name is requested. The names table (664) stays untouched until the card is
    // saved.
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{"665: Quilt"}));
    liveName("Quilt");
    EXPECT_EQ(textOf("card.name"), "Quilt");
    EXPECT_EQ(card("card.saveDeck"), 1) << "a new name counts as a change";
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{}));

    // The breadcrumb leads back to the list.
    tap(kCardCrumb[0], kCardCrumb[1]);
    EXPECT_EQ(card("profile.deck"), 0);
    EXPECT_EQ(card("pageDeck"), 3);
}

TEST_F(KmtProfileCardTest, TheAddButtonCopiesTheCurrentProfileAndItsSaveAsksForTheName)
{
    store(3);
    current(1);
    live(1);
    openList();
    // The list's add button lies where the card's delete button does.
    tap(kCardDelete[0], kCardDelete[1]);
    // The copy of index 1 is appended to every table, here P2 with tension 0.6, and the live name
    // is emptied last. The new entry keeps the name P2 until its own save.
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{"664: P1|P2|P3|P2", "658: 10|10|10|10", "659: 300|300|300|300",
                                                         "660: 1200|1200|1200|1200", "661: 0.5|0.6|0.7|0.6", "665: "}));
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"662 = 3", "save"})) << "nothing to apply: saved at once";
    ticks(25);
    EXPECT_EQ(card("profile.deck"), 1);
    // The parameter set takes the requests; the new profile keeps the live settings.
    const std::vector<std::string> names{"P1", "P2", "P3", "P2"};
    const std::vector<std::int32_t> spi(4, 10), idle(4, 300), limit(4, 1200);
    const std::vector<double> tensions{0.5, 0.6, 0.7, 0.6};
    // The tables are announced before the index, so that entry 3 exists when the index starts to
    // point at it.
    storeTables(&names, &spi, &idle, &limit, &tensions);
    liveName("");
    announce(long_(662, 3, 0, 4));
    // Applying a profile would request its name through 665, as the delete test below shows for
    // profile 0; the added profile must not do so.
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{})) << "not applied";
    EXPECT_EQ(numberOf("card.number"), 4.0f);
    EXPECT_EQ(card("card.saveDeck"), 1) << "the empty name differs";
    boxes->confirm = true;
    boxes->entry = [] { return new CVariant(std::string("Quilt")); };
    tap(kCardSave[0], kCardSave[1]);
    EXPECT_EQ(boxes->kinds, (std::vector<std::int32_t>{5}));
    // Entry 0 is the live name, as the box supplied it, so the names table comes second.
    EXPECT_EQ(tableRequests().at(1), "664: P1|P2|P3|Quilt");
}

TEST_F(KmtProfileCardTest, DeletingTheFourthOfFiveMovesTheFifthUpAndAppliesProfile0)
{
    store(5);
    current(3);
    live(3);
    openList();
    openCard(4);
    // Opening the card through the select icon has sent the index and a save; they are dropped
    // here so that the delete's own messages stand alone.
    sentSoFar();
    // Where delete covers close, the touch deletes.
    tap(430, 20);
    // Entry 3 drops out of every table and the fifth profile takes its place: P5 and its tension
    // 0.9 move up, while P4 and 0.8 are gone.
    EXPECT_EQ(tableRequests(), (std::vector<std::string>{"664: P1|P2|P3|P5", "658: 10|10|10|10", "659: 300|300|300|300",
                                                         "660: 1200|1200|1200|1200", "661: 0.5|0.6|0.7|0.9"}));
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"662 = 0"})) << "the save waits for profile 0's settings";
    EXPECT_EQ(card("profile.deck"), 0);
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 3) << "not closed";
    // This log records changes of 646 and saves in one sequence. The other logs are separate and
    // could not show that the save comes after the profile's settings.
    auto& density = makeOn<kmt_testing::ChangeAndSaveLog>(tst, 646);
    tst.run([&] { density.subscribe(); });

    // The parameter set takes the requests: profile 0 is applied.
    const std::vector<std::string> names{"P1", "P2", "P3", "P5"};
    const std::vector<std::int32_t> spi(4, 10), idle(4, 300), limit(4, 1200);
    const std::vector<double> tensions{0.5, 0.6, 0.7, 0.9};
    storeTables(&names, &spi, &idle, &limit, &tensions);
    announce(long_(662, 0, 0, 4));
    EXPECT_EQ(density.take(), (std::vector<std::string>{"646 = 10", "save"})) << "saved once applied";
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"save"}));
    EXPECT_NEAR(requested(14).back(), 0.5, 1e-6);
    // The live name is the last table request, so applying profile 0 renames the live settings
    // too.
    EXPECT_EQ(tableRequests().back(), "665: P1");
    // One letter per row: s is the current profile, o another stored one and a dot a hidden row.
    // Four remain, with the first current.
    EXPECT_EQ(rows(), "sooo.");
    EXPECT_EQ(textOf("profile.name4"), "P5");
}

}  // namespace kmt_profile_card_test
