// The mapping between stitches and pixels: the placement rules that choose it for a widget
// (the stitch area across the widget, or the rounded fit), the quarter turn, the extent text,
// the stitch area width, and stitches metres from the centre.
#include <gtest/gtest.h>

#include <climits>

#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewStitchSnapshot.h"
#include "ui/UIF/CUIFPanel.h"
#include "support/ScopedOSService.h"

namespace {

using UICSew::CStitchMapping;
using UICSew::CUICSewStitchSnapshot;

// A snapshot whose stitches fill a fixed box.
class BoxSnapshot : public CUICSewStitchSnapshot {
public:
    BoxSnapshot(std::int32_t minX, std::int32_t maxX, std::int32_t minY, std::int32_t maxY)
        : m_minX(minX), m_maxX(maxX), m_minY(minY), m_maxY(maxY)
    {
    }
    void getExtent(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY, bool, bool) override
    {
        minX = m_minX, maxX = m_maxX, minY = m_minY, maxY = m_maxY;
    }
    void getStitchPosition(std::int32_t, std::int32_t, std::int32_t, std::int32_t& x, std::int32_t& y) override { x = y = 0; }
    bool hasSidewayMotion() override { return false; }
    void notifyChanged() override {}

private:
    std::int32_t m_minX, m_maxX, m_minY, m_maxY;
};

class StitchMappingTest : public testing::Test {
protected:
    // The mapping a 110 x 210 widget with the style gets for the box.
    CStitchMapping mapped(std::uint16_t style, std::int32_t minX, std::int32_t maxX, std::int32_t minY = 0, std::int32_t maxY = 100)
    {
        UIF::CUIFPanel panel(0, 0, 110, 210, 0, style);
        BoxSnapshot snapshot(minX, maxX, minY, maxY);
        CStitchMapping mapping;
        snapshot.computeMapping(&panel, mapping);
        return mapping;
    }
    ScopedOSService os;
};

TEST_F(StitchMappingTest, AFittedSpanGrowsByAFifthAndIsCutToItsGrain)
{
    struct Case {
        std::int32_t span;
        std::int32_t shown;
    };
    // 20001 + 4000 = 24001, grain 4000: 24000; 3001 + 600 = 3601, grain 1: stays.
    for (const Case& c : {Case{20001, 24000}, Case{3001, 3601}}) {
        const CStitchMapping m = mapped(CUICSewStitchSnapshot::STYLE_SINGLE_PASS, 0, c.span - 1, 0, 10);
        EXPECT_EQ(m.getSrcScaleX(), c.shown) << c.span;
        EXPECT_EQ(m.getSrcScaleY(), c.shown) << c.span;
        EXPECT_EQ(m.getDstScaleX(), 100) << c.span;
    }
}

TEST_F(StitchMappingTest, APatternWithinTheStitchAreaIsDrawnAtItsScaleAndOneBeyondIsFitted)
{
    struct Case {
        std::int32_t minX, maxX;
        std::uint16_t style;
        bool stitchArea;
    };
    const Case cases[] = {
        {-3050, 3050, 0, true},
        {-3051, 0, 0, false},
        {0, 3051, 0, false},
        {-3051, 3051, CUICSewStitchSnapshot::STYLE_SEWING_VIEW, true},
    };
    for (const Case& c : cases) {
        const CStitchMapping m = mapped(c.style, c.minX, c.maxX);
        EXPECT_EQ(m.getSrcScaleX() == 5500 && m.getSrcCenterX() == 0 && m.getDstCenterX() == 54 && m.getDstScaleX() == 100,
                  c.stitchArea)
            << c.minX << ".." << c.maxX;
    }
    // The start of the stitches at the top of the area.
    const CStitchMapping m = mapped(0, -3050, 3050, 700, 900);
    EXPECT_EQ(m.getDstCenterY(), 5);
    EXPECT_EQ(m.getSrcCenterY(), 700);
}

TEST_F(StitchMappingTest, AQuarterTurnMapsAPointAsItsTurnedTwin)
{
    CStitchMapping turned;
    turned.fitRotated(-2000, 0, 3000, 20000, 0, 0, 199, 49, true);
    ASSERT_TRUE(turned.isRotated());
    // The same scales and centres without the turn.
    CStitchMapping plain;
    plain.setDstScaleX(turned.getDstScaleX());
    plain.setDstScaleY(turned.getDstScaleY());
    plain.setSrcScaleX(turned.getSrcScaleX());
    plain.setSrcScaleY(turned.getSrcScaleY());
    plain.setDstCenterX(turned.getDstCenterX());
    plain.setDstCenterY(turned.getDstCenterY());
    plain.setSrcCenterX(turned.getSrcCenterX());
    plain.setSrcCenterY(turned.getSrcCenterY());
    for (const auto& p : {std::pair{-2000, 0}, std::pair{3000, 20000}, std::pair{500, 7000}}) {
        std::int32_t x = p.first, y = p.second;
        turned.toScreen(x, y);
        std::int32_t tx = p.second, ty = -2000 + 3000 - p.first;
        plain.toScreen(tx, ty);
        EXPECT_EQ(x, tx);
        EXPECT_EQ(y, ty);
        // Back to turned coordinates.
        turned.toModel(x, y);
        EXPECT_NEAR(x, p.second, 200);
        EXPECT_NEAR(y, -2000 + 3000 - p.first, 200);
    }
    // The length runs along the width: the first and the last stitch at the two ends.
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 20000;
    turned.toScreen(x0, y0);
    turned.toScreen(x1, y1);
    EXPECT_LE(x0, 1);
    EXPECT_GE(x1, 198);
}

TEST_F(StitchMappingTest, TheExtentTextShowsWholeMillimetresRoundedHalfUp)
{
    BoxSnapshot snapshot(0, 5499, 0, 12500);
    EXPECT_STREQ(snapshot.getExtentText()->getText(), "5x13");
    EXPECT_EQ(snapshot.getExtentText(), snapshot.getExtentText());
    BoxSnapshot narrow(0, 5498, 0, 12499);
    EXPECT_STREQ(narrow.getExtentText()->getText(), "5x12");
}

TEST_F(StitchMappingTest, TheStitchAreaIsNeverNarrowerThanFiveAndAHalfMillimetres)
{
    CUICSewStitchSnapshot::snapshotStitchWidth = 4000;
    EXPECT_EQ(CUICSewStitchSnapshot::getStitchWidth(), 5500);
    EXPECT_TRUE(CUICSewStitchSnapshot::setStitchWidth(9000));
    EXPECT_FALSE(CUICSewStitchSnapshot::setStitchWidth(9000));
    EXPECT_EQ(CUICSewStitchSnapshot::getStitchWidth(), 9000);
    CUICSewStitchSnapshot::resetColors();
    EXPECT_DEATH(CUICSewStitchSnapshot::setStitchWidth(0), "");
}

TEST_F(StitchMappingTest, StitchesMetresFromTheCentreMapWithoutOverflow)
{
    CStitchMapping m;
    m.setScale(470, 5500);
    m.setDstCenterX(240);
    m.setDstCenterY(10);
    m.setZoom(4.0f);
    // 5 m: 5,000,000 x 1880 overflows 32 bits.
    std::int32_t x = 5000000, y = -5000000;
    m.toScreen(x, y);
    EXPECT_EQ(x, 240 + static_cast<std::int32_t>(5000000LL * 1880 / 5500));
    EXPECT_EQ(y, 10 - static_cast<std::int32_t>(5000000LL * 1880 / 5500));
    m.toModel(x, y);
    EXPECT_NEAR(x, 5000000, 5);
    EXPECT_NEAR(y, -5000000, 5);
    // The ends of the range stop there.
    m.setScale(1000, 1);
    std::int32_t far = INT_MAX, low = INT_MIN;
    m.toScreen(far, low);
    EXPECT_EQ(far, INT_MAX);
    EXPECT_EQ(low, INT_MIN);
    // A scale of 0 maps onto the centre.
    m.setZoom(0.0f);
    std::int32_t px = 77, py = 88;
    m.toModel(px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
}

}  // namespace
