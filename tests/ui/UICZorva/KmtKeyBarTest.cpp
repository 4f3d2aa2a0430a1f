// The stitch-regulator window's handle-key bar: the back-kick button or the keys 0 to 3 by the
// attached handle sets, the icon of each key's function code, and the function pages its
// buttons open on release.
#include "ui/UICZorva/KmtWindowTesting.h"

namespace kmt_key_bar_test {

using kmt_testing::KmtWindowTest;

// Button centres on the screen: right-hand panel x 180, bar (10, 210), buttons at y 3.
constexpr int kBarY = 210 + 3 + 25;
constexpr int kBackKickX = 190 + 1 + 60;
constexpr int kKeyX[] = {190 + 3 + 30, 190 + 59 + 30, 190 + 115 + 30, 190 + 171 + 30};

class KmtKeyBarTest : public KmtWindowTest {
protected:
    // The card of the icon deck inside a bar button, its only child.
    int iconCard(UIF::CUIFWidget* button)
    {
        int result = -1;
        ui.run([&] { result = cardOf(dynamic_cast<UIF::CUIFWidget*>(button ? button->First() : nullptr)); });
        return result;
    }
};

TEST_F(KmtKeyBarTest, TheAttachedHandleSetsChooseBackKickOrKeys)
{
    showSewing();
    const std::tuple<int, int, int> table[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& [front, rear, expected] : table) {
        set(650, front);
        set(676, rear);
        EXPECT_EQ(card("keyBar"), expected) << front << rear;
        EXPECT_EQ(card("keyBar.keyDeck"), 0) << "keys 0 to 3";
    }
}

TEST_F(KmtKeyBarTest, EachIconFollowsItsParameterAndCodesPastSevenShowSeven)
{
    showSewing();
    const std::pair<const char*, std::int32_t> keys[] = {{"w5275", 663}, {"key0", 651}, {"key1", 652}, {"key2", 653}, {"key3", 654}};
    for (const auto& [id, parameter] : keys) {
        for (int code : {0, 3, 7}) {
            set(parameter, code);
            EXPECT_EQ(iconCard(find(id)), code) << id;
        }
        announce(long_(parameter, 9, 0, 9));
        EXPECT_EQ(iconCard(find(id)), 7) << id << " code 9";
    }
}

TEST_F(KmtKeyBarTest, AKeyOpensItsFunctionPageOnReleaseOnly)
{
    showSewing();
    tap(kBackKickX, kBarY);
    EXPECT_EQ(card("dialogDeck"), 1);
    tap(429, 21);
    EXPECT_EQ(card("dialogDeck"), 0);
    // The sewing card shows again and its right-hand deck slides back in.
    ticks(10);
    set(650, 1);
    for (int key = 0; key < 4; ++key) {
        // Pressed inside and released outside: nothing.
        post(PM_LBUTTONDOWN, kKeyX[key], kBarY);
        post(PM_LBUTTONUP, kKeyX[key], 100);
        EXPECT_EQ(card("dialogDeck"), 0) << key;
        post(PM_LBUTTONDOWN, kKeyX[key], kBarY);
        EXPECT_EQ(card("dialogDeck"), 0) << key << " waits for the release";
        post(PM_LBUTTONUP, kKeyX[key], kBarY);
        EXPECT_EQ(card("dialogDeck"), 2 + key) << key;
        tap(429, 21);
        ASSERT_EQ(card("dialogDeck"), 0) << key;
        ticks(10);
    }
}

TEST_F(KmtKeyBarTest, TheBarDrawsTheBackKickOrTheKeys)
{
    showSewing();
    set(663, 7);
    EXPECT_TRUE(matchesGolden("kmt-bar-backkick"));
    set(650, 1);
    set(651, 1);
    set(652, 2);
    set(653, 4);
    set(654, 5);
    EXPECT_TRUE(matchesGolden("kmt-bar-keys"));
}

}  // namespace kmt_key_bar_test
