// The stitch-regulator window's profile list: rows for the stored profiles, the current one
// lit, the edit icon while its live settings differ, a row touch choosing a profile and leaving,
// the add button while fewer than five are stored, the names, and a golden dump.
#include "ui/UICZorva/KmtWindowTesting.h"

#include "ui/UIF/IUIFTextProvider.h"

namespace kmt_profile_list_test {

using kmt_testing::KmtWindowTest;
using PARI::CParameter;
using PARI::CVariant;

constexpr int kProfileListTile[] = {29, 108 + 27};
// Row r's name on the screen: content (55, 0), frame (18, 47), list (27, 0), row y 43 (r - 1).
constexpr int kProfileRowX = 55 + 18 + 27 + 120;
constexpr int kProfileRowTop = 47 + 21;

class KmtProfileListTest : public KmtWindowTest {
protected:
    void SetUp() override
    {
        KmtWindowTest::SetUp();
        events = &makeOn<kmt_testing::ChangeAndSaveLog>(tst, 662);
        tst.run([&] { events->subscribe(); });
    }
    // n stored profiles, "P1" to "Pn", with tensions 0.5, 0.6, ...
    void store(int n)
    {
        std::vector<std::int32_t> spi, idle, limit;
        std::vector<double> tensions;
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            spi.push_back(10);
            idle.push_back(300);
            limit.push_back(1200);
            tensions.push_back(0.5 + 0.1 * i);
            names.push_back("P" + std::to_string(i + 1));
        }
        const std::pair<std::int32_t, CVariant*> tables[] = {
            {658, new CVariant(spi)}, {659, new CVariant(idle)}, {660, new CVariant(limit)}, {661, new CVariant(tensions)},
            {664, new CVariant(names)}};
        for (const auto& [id, value] : tables) {
            auto* parameter = new CParameter(id, nullptr, nullptr, nullptr);
            parameter->setDefault(value);
            announce(parameter);
        }
    }
    // The current profile with its name live, as the machine publishes it.
    void current(std::int32_t index)
    {
        announce(long_(662, index, 0, 4));
        announce(new CParameter(665, new CVariant("P" + std::to_string(index + 1)), nullptr, nullptr));
    }
    void openList()
    {
        showSewing();
        tap(kProfileListTile[0], kProfileListTile[1]);
        ticks(25);
        ASSERT_EQ(card("pageDeck"), 3);
    }
    // Per row: '.' hidden, 'o' shown, 's' shown with the selected background.
    std::string rows()
    {
        std::string marks;
        ui.run([&] {
            settleHere();
            for (int r = 1; r <= 5; ++r) {
                UIF::CUIFWidget* row = find(("profile.row" + std::to_string(r)).c_str());
                marks += !row ? '?' : !row->isVisible() ? '.' : row->getStateIndex() == 2 ? 's' : 'o';
            }
        });
        return marks;
    }
    bool addEnabled()
    {
        bool enabled = false;
        ui.run([&] { enabled = find("w5271")->isEnabled(); });
        return enabled;
    }
    std::vector<std::string> sentSoFar()
    {
        settle();
        return events->take();
    }

    kmt_testing::ChangeAndSaveLog* events = nullptr;
};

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
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"662 = 1", "save"}));
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 0);
    // A hidden row takes no touch.
    tap(kProfileListTile[0], kProfileListTile[1]);
    ticks(25);
    tap(kProfileRowX, kProfileRowTop + 4 * 43);
    ticks(25);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{}));
    EXPECT_EQ(card("pageDeck"), 3);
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
            UIF::IUIFTextProvider* text = find(id)->getPresentationModel()->getValueTextProvider();
            shown.push_back(text && text->getText() ? text->getText() : "");
        }
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Quilt", "", std::string(100, 'x')}));
}

}  // namespace kmt_profile_list_test
