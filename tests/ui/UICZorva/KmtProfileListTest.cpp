// The stitch-regulator window's profile list: rows for the stored profiles, the current one
// lit, the edit icon while its live settings differ, a row touch choosing a profile and leaving,
// the add button while fewer than five are stored, the names, the slide on every show, the
// bar's profile button opening the list, and a golden dump.
#include "ui/UICZorva/KmtProfileTesting.h"

namespace kmt_profile_list_test {

using PARI::CParameter;
using PARI::CVariant;

using kmt_testing::kProfileListTile;
using kmt_testing::kProfileRowTop;
using kmt_testing::kProfileRowX;

using KmtProfileListTest = kmt_testing::KmtProfileTest;

TEST_F(KmtProfileListTest, RowsShowTheStoredProfilesAndAddWhileFewerThanFive)
{
    struct Case {
        int stored;
        std::int32_t current;
        const char* rows;
        bool add;
    };
    const Case table[] = {{3, 0, "soo..", true}, {5, 1, "osooo", false}, {1, 0, "s....", true}, {3, 4, "ooo..", false}};
    openList();
    for (const Case& c : table) {
        store(c.stored);
        current(c.current);
        EXPECT_EQ(rows(), c.rows) << c.stored << " " << c.current;
        EXPECT_EQ(addEnabled(), c.add) << c.stored << " " << c.current;
    }
}

TEST_F(KmtProfileListTest, TheCurrentRowShowsTheEditIconWhileItsTensionDiffers)
{
    store(3);
    current(1);
    set(14, 0.6);
    openList();
    EXPECT_EQ(rows(), "oso..");
    EXPECT_EQ(card("profile.state2"), 1) << "unchanged: select";
    set(14, 0.625);
    EXPECT_EQ(card("profile.state2"), 0) << "changed: edit";
    EXPECT_EQ(card("profile.state1"), 1);
    set(14, 0.6);
    EXPECT_EQ(card("profile.state2"), 1);
    EXPECT_TRUE(matchesGolden("kmt-profile-list"));
}

TEST_F(KmtProfileListTest, ARowTouchChoosesItsProfileSavesAndLeaves)
{
    store(3);
    current(0);
    openList();
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{})) << "opening sends nothing";
    tap(kProfileRowX, kProfileRowTop + 43);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"662 = 1"}));
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 0);
    // The save follows the change's notification, which applies the profile.
    announce(long_(662, 1, 0, 4));
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"save"}));
    // A hidden row takes no touch.
    tap(kProfileListTile[0], kProfileListTile[1]);
    ticks(25);
    tap(kProfileRowX, kProfileRowTop + 4 * 43);
    ticks(25);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{}));
    EXPECT_EQ(card("pageDeck"), 3);
}

TEST_F(KmtProfileListTest, AProfileSwitchSavesOnceItsStoredSettingsAreRequested)
{
    const std::vector<std::string> names{"P1", "P2", "P3"};
    const std::vector<std::int32_t> spi{10, 12, 8}, idle{300, 350, 250}, limit{1200, 900, 800};
    const std::vector<double> tensions{0.5, 0.45, 0.6};
    storeTables(&names, &spi, &idle, &limit, &tensions);
    current(0);
    auto& density = makeOn<kmt_testing::ChangeAndSaveLog>(tst, 646);
    tst.run([&] { density.subscribe(); });
    openList();
    tap(kProfileRowX, kProfileRowTop + 2 * 43);
    ticks(25);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"662 = 2"}));
    announce(long_(662, 2, 0, 4));
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"save"}));
    EXPECT_EQ(density.take(), (std::vector<std::string>{"646 = 8", "save"}));
    // A notification of the index from elsewhere applies and saves nothing more.
    announce(long_(662, 1, 0, 4));
    EXPECT_EQ(density.take(), (std::vector<std::string>{"646 = 12"}));
    // Choosing the current profile again has nothing to wait for.
    tap(kProfileListTile[0], kProfileListTile[1]);
    ticks(25);
    tap(kProfileRowX, kProfileRowTop + 43);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"662 = 1", "save"}));
}

TEST_F(KmtProfileListTest, EachRowShowsItsStoredName)
{
    store(3);
    auto* names = new CParameter(664, nullptr, nullptr, nullptr);
    names->setDefault(new CVariant(std::vector<std::string>{"Quilt", "", std::string(120, 'x')}));
    announce(names);
    current(0);
    openList();
    std::vector<std::string> shown;
    ui.run([&] {
        for (const char* id : {"profile.name1", "profile.name2", "profile.name3"}) {
            UIF::IUIFTextProvider* text = widget(id).getPresentationModel()->getValueTextProvider();
            shown.push_back(text && text->getText() ? text->getText() : "");
        }
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Quilt", "", std::string(100, 'x')}));
}

class KmtProfileListSlideTest : public KmtProfileListTest {
protected:
    // The list's offset from its place in the frame.
    int offset()
    {
        int x = 0;
        ui.run([&] {
            UIF::CUIFWidget* list = find("profile.list");
            x = list->mReal.wLeft - static_cast<PegThing*>(list->Parent())->mReal.wLeft - 27;
        });
        return x;
    }
    // The offsets once the list card is shown, then after each of the next eight ticks.
    std::vector<int> slide()
    {
        std::vector<int> offsets{offset()};
        for (int i = 0; i < 8; ++i) {
            ticks(1);
            offsets.push_back(offset());
        }
        return offsets;
    }
};

// While the page itself slides in, the list rides on it (the kit runs no slide inside a moving
// picture); every later show of the list card slides the list in from the left.
TEST_F(KmtProfileListSlideTest, TheListSlidesInFromTheLeftEachTimeItsCardShows)
{
    store(3);
    current(0);
    openList();
    EXPECT_EQ(offset(), 0);
    for (int round = 0; round < 3; ++round) {
        tap(kmt_testing::kProfileIconX, kProfileRowTop);
        ticks(25);
        ASSERT_EQ(card("profile.deck"), 1);
        tap(55 + 12 + 26, 8 + 15);
        EXPECT_EQ(slide(), (std::vector<int>{-390, -163, -68, -28, -12, -5, -2, 0, 0})) << round;
    }
}

TEST_F(KmtProfileListTest, TheBarsProfileButtonAlwaysOpensTheList)
{
    store(3);
    current(0);
    openList();
    // Left while the editing card shows: by the close button, by the return button over the
    // bar's profile button, and by the bar's tension button (then the tension page's w5209).
    const std::pair<int, int> leave[] = {{454, 26}, {kProfileListTile[0], kProfileListTile[1]}, {29, 27}};
    for (const auto& [x, y] : leave) {
        tap(kmt_testing::kProfileIconX, kProfileRowTop);
        ticks(25);
        ASSERT_EQ(card("profile.deck"), 1);
        tap(x, y);
        ticks(25);
        EXPECT_NE(card("pageDeck"), 3) << x << "," << y;
        tap(kProfileListTile[0], kProfileListTile[1]);
        ticks(25);
        EXPECT_EQ(card("pageDeck"), 3) << x << "," << y;
        EXPECT_EQ(card("profile.deck"), 0) << x << "," << y;
    }
}

}  // namespace kmt_profile_list_test
