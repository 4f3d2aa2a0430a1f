// The stitch-regulator profile page on bad profile data: tables of different lengths, a current
// index outside the stored profiles, a long name holding a character reference beyond 32 bits.
// The names table says how many profiles there are; a missing entry reads as 0 and is left
// alone when its profile is applied.
#include "ui/UICZorva/KmtProfileTesting.h"

#include "ui/UICZorva/CUIProfile.h"

namespace kmt_profile_data_test {

using kmt_testing::kProfileIconX;
using kmt_testing::kProfileRowTop;
using PARI::CParameter;
using PARI::CVariant;

class KmtProfileDataTest : public kmt_testing::KmtProfileTest {
protected:
    // Tables of the given lengths, entry i of each "N<i+1>", 10 + i, 300 + 10 i, 1000 + i and
    // 0.5 + 0.01 i.
    void storeLengths(std::size_t names, std::size_t spi, std::size_t idle, std::size_t limit, std::size_t tensions)
    {
        std::vector<std::string> n;
        std::vector<std::int32_t> s, d, l;
        std::vector<double> t;
        for (std::size_t i = 0; i < names; ++i) n.push_back("N" + std::to_string(i + 1));
        for (std::size_t i = 0; i < spi; ++i) s.push_back(std::int32_t(10 + i));
        for (std::size_t i = 0; i < idle; ++i) d.push_back(std::int32_t(300 + 10 * i));
        for (std::size_t i = 0; i < limit; ++i) l.push_back(std::int32_t(1000 + i));
        for (std::size_t i = 0; i < tensions; ++i) t.push_back(0.5 + 0.01 * double(i));
        storeTables(&n, &s, &d, &l, &t);
    }
    float defaultOf(std::int32_t id)
    {
        float value = -1.0f;
        ui.run([&] { value = UICZorva::CUIProfile::getInstance()->getParamModel(id)->getDefault(); });
        return value;
    }
};

TEST_F(KmtProfileDataTest, TheNamesTableCountsTheRowsAndAnIndexOutsideMarksNone)
{
    struct Case {
        std::size_t names, spi, idle, limit, tensions;
        std::int32_t index;
        const char* rows;
        bool add;
    };
    const Case table[] = {
        {5, 3, 0, 7, 5, 4, "oooos", false}, {3, 5, 5, 5, 5, 4, "ooo..", false}, {0, 5, 5, 5, 5, 0, ".....", false},
        {7, 7, 7, 7, 7, 4, "oooos", false}, {4, 4, 4, 4, 4, -1, "oooo.", false}, {4, 4, 4, 4, 4, 7, "oooo.", false},
        {2, 0, 0, 0, 0, 1, "os...", true},
    };
    openList();
    for (const Case& c : table) {
        storeLengths(c.names, c.spi, c.idle, c.limit, c.tensions);
        announce(long_(662, c.index, -1, 9));
        EXPECT_EQ(rows(), c.rows) << c.names << " " << c.index;
        EXPECT_EQ(addEnabled(), c.add) << c.names << " " << c.index;
    }
}

TEST_F(KmtProfileDataTest, AMissingEntryReadsAsZeroAndIsLeftAloneWhenApplied)
{
    openList();
    storeLengths(5, 3, 0, 7, 5);
    const std::size_t before646 = requested(646).size();
    announce(long_(662, 4, 0, 4));
    // Entries 4 of 658 and 659 are missing: no request for 646 and 641; 307 and 14 from theirs.
    EXPECT_EQ(requested(646).size(), before646);
    EXPECT_TRUE(requested(641).empty());
    EXPECT_EQ(requested(307), (std::vector<double>{1004.0}));
    EXPECT_NEAR(requested(14).back(), 0.54, 1e-6);
    EXPECT_EQ(defaultOf(646), 0.0f);
    EXPECT_EQ(defaultOf(641), 0.0f);
    EXPECT_EQ(defaultOf(307), 1004.0f);
    // The live stitch density differs from the missing entry's 0: the row shows the edit icon,
    // and the card opens on the current profile.
    EXPECT_EQ(card("profile.state5"), 0);
    tap(kProfileIconX, kProfileRowTop + 4 * 43);
    ticks(25);
    EXPECT_EQ(card("profile.deck"), 1);
    EXPECT_EQ(numberOf("card.number"), 5.0f);
    EXPECT_EQ(card("card.saveDeck"), 1);
    for (std::int32_t index : {-1, 7}) {
        announce(long_(662, index, -1, 9));
        EXPECT_EQ(defaultOf(646), 0.0f) << index;
        EXPECT_EQ(defaultOf(14), 0.0f) << index;
        EXPECT_FALSE(enabled("w5271")) << index;
    }
}

// At the first start a setting with a stored value (its USER layer) keeps it; one that holds
// only its shipped default takes the current profile's entry.
TEST_F(KmtProfileDataTest, TheFirstStartAppliesTheProfileOnlyWhereNothingIsStored)
{
    openList();
    storeLengths(3, 3, 3, 3, 3);
    announce(long_(662, 1, 0, 4));
    auto* stored = new CParameter(307, new CVariant(1200), new CVariant(100), new CVariant(1200));
    stored->setUser(new CVariant(950));
    announce(stored);
    announce(long_(641, 300, 100, 1000));
    const std::size_t before307 = requested(307).size();
    const std::size_t before641 = requested(641).size();
    ui.run([] { UICZorva::CUIProfile::getInstance()->applyCurrentProfileToDefaults(); });
    settle();
    EXPECT_EQ(requested(307).size(), before307);
    const std::vector<double> idle = requested(641);
    EXPECT_EQ(std::vector<double>(idle.begin() + std::ptrdiff_t(before641), idle.end()), (std::vector<double>{310.0}));
}

TEST_F(KmtProfileDataTest, ALongNameWithAHugeCharacterReferenceShowsItsFirst100CharactersAsText)
{
    std::string name = "Quilt &#99999999999; " + std::string(279, 'x');
    ASSERT_EQ(name.size(), 300u);
    std::vector<std::string> names{"Standard", name};
    const std::vector<std::int32_t> spi{10, 10}, idle{300, 300}, limit{1200, 1200};
    const std::vector<double> tensions{0.5, 0.5};
    storeTables(&names, &spi, &idle, &limit, &tensions);
    announce(long_(662, 1, 0, 4));
    liveName(name);
    openList();
    EXPECT_EQ(textOf("profile.name2"), name.substr(0, 100));
    // Drawn as plain text: the name panel differs from the one of an empty name.
    const auto namePixels = [&] {
        std::vector<COLORVAL> drawn;
        pixel(0, 0);
        ui.run([&] {
            for (int y = kProfileRowTop + 43 - 8; y < kProfileRowTop + 43 + 8; ++y) {
                const COLORVAL* row = screen.GetDrawingRow(y);
                drawn.insert(drawn.end(), row + 55 + 18 + 27 + 22, row + 55 + 18 + 27 + 22 + 263);
            }
        });
        return drawn;
    };
    const std::vector<COLORVAL> withName = namePixels();
    names[1].clear();
    storeTables(&names, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(namePixels(), withName);
    names[1] = name;
    storeTables(&names, nullptr, nullptr, nullptr, nullptr);
    tap(kProfileIconX, kProfileRowTop + 43);
    ticks(25);
    ASSERT_EQ(card("profile.deck"), 1);
    EXPECT_EQ(textOf("card.name"), name);
}

}  // namespace kmt_profile_data_test
