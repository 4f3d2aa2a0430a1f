// The stitch-regulator window's filter-set page: reached by the debug button, the setting of
// parameter 668 shown and chosen (a change request, then a save), settings beyond the limits
// disabled, nothing sent on opening or leaving, drawn and compared with a golden dump.
#include "ui/UICZorva/KmtWindowTesting.h"

namespace kmt_filter_page_test {

using kmt_testing::KmtWindowTest;
using PARI::CParameter;
using PARI::CVariant;

constexpr int kFilterStatusTile[] = {29, 216 + 27};
constexpr int kFilterClose[] = {454, 26};
// The setting buttons on the screen: content (55, 0), buttons at x 61.
constexpr int kFilterX = 55 + 61 + 66;
constexpr int kFilterHardY = 99 + 20;
constexpr int kFilterMediumY = 147 + 20;
constexpr int kFilterSoftY = 195 + 20;

class KmtFilterPageTest : public KmtWindowTest {
protected:
    void SetUp() override
    {
        KmtWindowTest::SetUp();
        events = &makeOn<kmt_testing::ChangeAndSaveLog>(tst, 668);
        tst.run([&] { events->subscribe(); });
        filterSet(0, 0, 2);
    }
    void filterSet(std::int32_t value, std::int32_t min, std::int32_t max) { announce(long_(668, value, min, max)); }
    // The sewing page, then the filter page through the debug button, the slide finished.
    void openFilter()
    {
        showSewing();
        announce(new CParameter(259, new CVariant(std::string("DEBUG")), nullptr, nullptr));
        tap(kFilterStatusTile[0], kFilterStatusTile[1]);
        ticks(25);
        ASSERT_EQ(card("pageDeck"), 4);
    }
    std::vector<std::string> sentSoFar()
    {
        settle();
        return events->take();
    }
    // Per setting button: 's' selected, 'o' enabled and not selected, '-' disabled.
    std::string settings()
    {
        std::string marks;
        ui.run([&] {
            settleHere();
            for (const char* id : {"filter.hard", "filter.medium", "filter.soft"}) {
                UIF::CUIFWidget* button = find(id);
                marks += !button ? '?' : !button->isEnabled() ? '-' : button->isSelected() ? 's' : 'o';
            }
        });
        return marks;
    }

    kmt_testing::ChangeAndSaveLog* events = nullptr;
};

TEST_F(KmtFilterPageTest, OnlyTheCurrentSettingIsSelected)
{
    openFilter();
    const std::pair<std::int32_t, const char*> table[] = {{1, "oso"}, {0, "soo"}, {2, "oos"}, {3, "ooo"}};
    for (const auto& [value, marks] : table) {
        filterSet(value, 0, 3);
        EXPECT_EQ(settings(), marks) << value;
    }
    filterSet(1, 0, 2);
    EXPECT_TRUE(matchesGolden("kmt-filter"));
}

TEST_F(KmtFilterPageTest, AChoiceSendsTheChangeThenASaveAlsoWhenItIsCurrent)
{
    filterSet(1, 0, 2);
    openFilter();
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{})) << "opening sends nothing";
    tap(kFilterX, kFilterSoftY);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"668 = 2", "save"}));
    filterSet(2, 0, 2);
    EXPECT_EQ(settings(), "oos");
    tap(kFilterX, kFilterSoftY);
    tap(kFilterX, kFilterHardY);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"668 = 2", "save", "668 = 0", "save"}));
    EXPECT_EQ(card("pageDeck"), 4);
}

TEST_F(KmtFilterPageTest, ASettingBeyondTheLimitsIsDisabledAndSendsNothing)
{
    filterSet(1, 0, 1);
    openFilter();
    EXPECT_EQ(settings(), "os-");
    tap(kFilterX, kFilterSoftY);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{}));
    filterSet(1, 1, 2);
    EXPECT_EQ(settings(), "-so");
    tap(kFilterX, kFilterMediumY);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"668 = 1", "save"}));
}

TEST_F(KmtFilterPageTest, CloseAndTheStatusTileLeadBackAndSendNothing)
{
    openFilter();
    tap(kFilterClose[0], kFilterClose[1]);
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 0);

    // The return button leads back once the debug button has gone.
    tap(kFilterStatusTile[0], kFilterStatusTile[1]);
    ticks(25);
    ASSERT_EQ(card("pageDeck"), 4);
    announce(new CParameter(259, new CVariant(std::string("")), nullptr, nullptr));
    tap(kFilterStatusTile[0], kFilterStatusTile[1]);
    ticks(25);
    EXPECT_EQ(card("pageDeck"), 0);
    EXPECT_EQ(sentSoFar(), (std::vector<std::string>{}));
    EXPECT_EQ(requests->saves.load(), 0);
}

}  // namespace kmt_filter_page_test
