// The pictures of stitches against golden dumps: the forbidden needle ranges, the fixture
// pattern in its repetitions and with the style bits that change its look, two needles, the
// marker at the first stitch and the sideways cross, the settings of a view, a segment
// reported again; and the thumbnail stored with a pattern.
#include "ui/UICSew/SewTesting.h"

#include <array>

#include "platform/peg/PegBmpConvert.h"
#include "ui/UICSew/CStitchMapping.h"

using namespace sew_testing;
using UICSew::CUICSewControl;
using UICSew::CUICSewStitchView;

namespace {

constexpr std::uint16_t kSewingView = CUICSewStitchSnapshot::STYLE_SEWING_VIEW;
constexpr std::uint16_t kForbiddenRange = CUICSewStitchSnapshot::STYLE_FORBIDDEN_RANGE;
constexpr std::uint16_t kRotatedFit = CUICSewStitchSnapshot::STYLE_ROTATED_FIT;

class StitchPicturesTest : public SewUITest {
protected:
    // The pattern in a panel of the style at (10, 10), drawn and compared.
    ::testing::AssertionResult looks(const std::string& golden, CUICSewStitchSnapshotPattern* snapshot, std::uint16_t style,
                                     PegRect rect = PegRect(10, 10, 129, 209))
    {
        show(snapshot, rect, style);
        redraw();
        return matchesGolden(golden, rect);
    }
};

TEST_F(StitchPicturesTest, TheForbiddenRangeFillsWhereTheNeedleMayNotGo)
{
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    const std::uint16_t style = kSewingView | kForbiddenRange;
    const PegRect left(10, 10, 129, 109), middle(140, 10, 259, 109), right(270, 10, 389, 109);
    announceReals(360, {-1.0, 1.0});
    show(snapshot, left, style);
    // No stitches: only the range, without its picture.
    const PegRect only(400, 10, 469, 109);
    show(snapshot, only, CUICSewStitchSnapshot::STYLE_NO_STITCHES | kForbiddenRange);
    redraw();
    EXPECT_TRUE(matchesGolden("forbidden-range-1", left));
    EXPECT_TRUE(matchesGolden("forbidden-range-only", only));
    // The full width is drawn only when the needle bar has no range of its own.
    announceReals(360, {-2.75, 2.75});
    show(snapshot, middle, style);
    redraw();
    EXPECT_TRUE(matchesGolden("forbidden-range-2-75", middle));
    announceReals(373, {});
    show(snapshot, right, style);
    redraw();
    EXPECT_TRUE(matchesGolden("forbidden-range-2-75-no-bar", right));
}

TEST_F(StitchPicturesTest, ARepeatCountOfZeroLaysThePatternOutTenTimesOrFiftyOnTheExtendedDisplay)
{
    combination.selectedPatternIndex = 5;  // another pattern: the normal colour
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern(0));
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    ui.run([&] { snapshot->getExtent(minX, maxX, minY, maxY, false, false); });
    // One round is 5 mm of zigzag and two repetitions of 3 mm.
    EXPECT_EQ(maxY, 10 * 11000);
    EXPECT_TRUE(looks("repeat-10", snapshot, kRotatedFit, PegRect(10, 10, 469, 49)));
    CUICSewControl::kmtLayout = true;
    ui.run([&] { snapshot->getExtent(minX, maxX, minY, maxY, false, false); });
    EXPECT_EQ(maxY, 50 * 11000);
    EXPECT_TRUE(looks("repeat-50", snapshot, kRotatedFit, PegRect(10, 60, 469, 99)));
}

TEST_F(StitchPicturesTest, APatternWithSidewaysMotionIsLaidOutOnce)
{
    combination.selectedPatternIndex = 5;
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern(5, 1));
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    ui.run([&] { snapshot->getExtent(minX, maxX, minY, maxY, false, false); });
    EXPECT_EQ(maxY, 11000);
    EXPECT_EQ(snapshot->getRepeatCount(), 1);
    EXPECT_FALSE(snapshot->isRegularPattern());
    EXPECT_TRUE(looks("sideways-once", snapshot, kRotatedFit, PegRect(10, 10, 469, 49)));
}

TEST_F(StitchPicturesTest, TheStyleBitsChangeTheLookOfThePattern)
{
    // The selected pattern, at the second stitch of element 1.
    combination.currentElement = 1;
    combination.currentStitch = 2;
    announce(575, new PARI::CVariant(std::vector<std::int32_t>{0, 1, 2}));
    struct Case {
        const char* golden;
        std::uint16_t style;
        int penetration;
        int type;
    };
    const Case cases[] = {
        {"style-0001-icon", 0x0001, -1, 31},     // the icon of type 31 centred on the stitches
        {"style-0001-crosses", 0x0001, 1, -1},   // penetration crosses, the marker picture
        {"style-0400", 0x0400, 1, -1},           // circles, the current element blue, the marker circle
        {"style-0100", 0x0100, -1, -1},          // the dark red bar at the bottom
        {"style-0800", 0x0800, -1, -1},          // balanced, no dark red
    };
    Icon icon;
    ui.run([&] { CUICSewStitchSnapshot::patternTypeIcons().setIcon(31, icon.provider.get()); });
    int column = 0;
    for (const Case& c : cases) {
        CUICSewStitchSnapshotPattern* snapshot = load(pattern(0, 1, {zigzag(), straight()}, -1, c.penetration, c.type));
        if (std::string(c.golden) == "style-0800") {
            // The second segment again, its references 400 to the right.
            MMU::CRcPtr<CSewSegmentStitches> moved(new CSewSegmentStitches(1, 2));
            for (int i = 0; i < 3; ++i) moved->addStitch(CSewStitch{0, 1, 400 * (i + 1), (i + 1) * 1000, 0, 1000});
            ui.run([&] { snapshot->loadStitches(pattern(0, 1, {MMU::CRcPtrConst<CSewSegmentStitches>(moved.get())})); });
        }
        const PegRect rect(5 + column * 95, 10, 5 + column * 95 + 89, 209);
        EXPECT_TRUE(looks(c.golden, snapshot, c.style, rect)) << c.golden;
        ++column;
    }
}

TEST_F(StitchPicturesTest, BeforeTheFirstPatternTheBarRunsAtTheTop)
{
    combination.positionBeforeFirst = true;
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    EXPECT_TRUE(looks("style-0100-before", snapshot, 0x0100, PegRect(10, 10, 99, 209)));
    EXPECT_EQ(pixel(14, 10 + 2), PegRGB(0xBF, 0, 0));
}

TEST_F(StitchPicturesTest, WithMultiMoveThePatternsAfterTheSelectedOneAreBlue)
{
    announce(385, new PARI::CVariant(true));
    // Outside combination mode the selected pattern itself is not highlighted.
    announce(81, new PARI::CVariant(false));
    CUICSewStitchSnapshotPattern* first = load(pattern(0, 1, {zigzag(), straight()}));
    CUICSewStitchSnapshotPattern* second = load(pattern(1, 1, {zigzag(), straight()}));
    combination.patternCount = 2;
    show(first, PegRect(10, 10, 99, 209), 0x0020);
    EXPECT_TRUE(looks("style-0020-multi-move", second, 0x0020, PegRect(110, 10, 199, 209)));
    redraw();
    EXPECT_TRUE(matchesGolden("style-0020-selected", PegRect(10, 10, 99, 209)));
}

TEST_F(StitchPicturesTest, TwoNeedlesDrawEveryLineTwice)
{
    announceReals(330, {-2.0, -1.0, 1.0, 2.0});
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    EXPECT_TRUE(looks("two-needles", snapshot, 0, PegRect(10, 10, 129, 209)));
}

TEST_F(StitchPicturesTest, AtTheFirstStitchTheMarkerIsBiggerAndSidewaysTheLastStitchIsCrossed)
{
    // The record's own position: element 0, stitch 1.
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern(1, 1));
    EXPECT_TRUE(looks("style-0400-start-sideways", snapshot, 0x0400, PegRect(10, 10, 99, 209)));
}

TEST_F(StitchPicturesTest, TheSettingsOfAViewChangeTheLookOfThePattern)
{
    struct Case {
        const char* golden;
        void (*set)(CUICSewStitchView& view);
        int type;
        bool before;
    };
    const Case cases[] = {
        // The selected pattern in the highlight's colour and width.
        {"view-highlight-selected", [](CUICSewStitchView& v) { v.highlightMode = 1, v.highlightWidth = 2; }, -1, false},
        // Only the selected segment (the zigzag) in it.
        {"view-highlight-segment",
         [](CUICSewStitchView& v) { v.highlightMode = 3, v.selectedSegment = 0, v.highlightColor = UIF::CUIFColor(0, 160, 0); }, -1,
         false},
        // The view's bar at the end, across; before the first pattern, upright at the start.
        {"view-bar-across", [](CUICSewStitchView& v) { v.barColor = UIF::CUIFColor(200, 0, 200), v.barOffset = 3; }, -1, false},
        {"view-bar-upright",
         [](CUICSewStitchView& v) { v.barColor = UIF::CUIFColor(200, 0, 200), v.barOffset = 3, v.mappingMode = 2; }, -1, true},
        // Type 44 with multi-move: no lines, the dotted line from the first stitch to the last.
        {"view-connector", [](CUICSewStitchView& v) { v.multiMove = true; }, 44, false},
    };
    int column = 0;
    for (const Case& c : cases) {
        combination.positionBeforeFirst = c.before;
        CUICSewStitchSnapshotPattern* snapshot = load(pattern(0, 1, {zigzag(), straight()}, -1, -1, c.type));
        const std::string name = "LookView" + std::to_string(column);
        ui.run([&] { c.set(*CUICSewStitchView::getOrCreate(name.c_str())); });
        const PegRect rect(5 + column * 95, 10, 5 + column * 95 + 89, 209);
        show(snapshot, rect, 0, PegRGB(230, 230, 230), name.c_str());
        redraw();
        EXPECT_TRUE(matchesGolden(c.golden, rect)) << c.golden;
        ++column;
    }
}

TEST_F(StitchPicturesTest, ASegmentReportedAgainReplacesItsOlderCopyInPlace)
{
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    // Segment 0 again, now twice as wide; segment 2 is new and goes last.
    MMU::CRcPtr<CSewSegmentStitches> wide(new CSewSegmentStitches(0, 1));
    for (const auto& m : {std::pair{0, 0}, std::pair{2500, 2000}, std::pair{-5000, 2000}, std::pair{2500, 1000}}) {
        wide->addStitch(CSewStitch{0, 1, 0, 0, m.first, m.second});
    }
    ui.run([&] {
        snapshot->loadStitches(pattern(0, 1,
                                       {MMU::CRcPtrConst<CSewSegmentStitches>(wide.get()), straight(2, 500)}));
    });
    EXPECT_EQ(snapshot->getSegmentCount(), 3u);
    EXPECT_EQ(snapshot->getLastRepetition(1), 1);
    EXPECT_EQ(snapshot->getLastRepetition(7), 0);
    std::int32_t x = 1, y = 1;
    ui.run([&] { snapshot->getStitchPosition(0, 9, 0, x, y); });
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(looks("segment-replaced", snapshot, 0, PegRect(10, 10, 129, 209)));
}

TEST_F(StitchPicturesTest, TheThumbnailIsABmpOfTheAskedSizeWithTheLengthTextRounded)
{
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    announce(82, new PARI::CVariant(std::int32_t(1)));
    announce(167, new PARI::CVariant(12.74f));
    MMU::CRcPtr<PARI::CParameter> thumbnail;
    ui.run([&] { thumbnail = snapshot->createThumbnail(80, 60); });
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail->getId(), 44);
    const PARI::CVariant* value = thumbnail->getValue(PARI::CParameter::Default, false);
    ASSERT_TRUE(value && value->isByteArray());
    const BTI::CByteArray& bytes = value->getByteArray();
    ASSERT_GT(bytes.getSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.getConstData()), 3), "bmp");
    const std::vector<std::uint8_t> file(bytes.getConstData() + 3, bytes.getConstData() + bytes.getSize());
    PegBmpConvert converter;
    PegBitmap* decoded = testing_support::decodeWith(file, converter);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->wWidth, 80);
    EXPECT_EQ(decoded->wHeight, 60);
    EXPECT_TRUE(testing_support::matchesGolden(decoded->Pixels32(), 80, 60, 80, testing_support::goldenFile("ui/UICSew", "thumbnail")));
    // The length rounded to the nearest half millimetre under automatic length control.
    ui.run([&] { EXPECT_EQ(CUICSewStitchSnapshot::thumbnailTexts().length, "12.5"); });
    announce(167, new PARI::CVariant(12.76f));
    ui.run([&] { EXPECT_EQ(CUICSewStitchSnapshot::thumbnailTexts().length, "13.0"); });
    announce(167, new PARI::CVariant(12.75f));
    ui.run([&] { EXPECT_EQ(CUICSewStitchSnapshot::thumbnailTexts().length, "13.0") << "a half goes up"; });
    ui.run([&] { EXPECT_EQ(CUICSewStitchSnapshot::thumbnailTexts().mode, "auto"); });
    announce(82, new PARI::CVariant(std::int32_t(4)));
    ui.run([&] { EXPECT_EQ(CUICSewStitchSnapshot::thumbnailTexts().mode, ""); });
}

}  // namespace

namespace {

TEST_F(StitchPicturesTest, TheIconTypesLeaveRoomForTheirIconOnTheExtendedDisplayAndKeepTheirFirstIcon)
{
    CUICSewStitchSnapshotPattern* icon = load(pattern(0, 1, {zigzag()}, -1, -1, 44));
    CUICSewStitchSnapshotPattern* plain = load(pattern(0, 1, {zigzag()}));
    const auto extent = [&](CUICSewStitchSnapshotPattern* snapshot) {
        std::array<std::int32_t, 4> e{};
        ui.run([&] { snapshot->getExtent(e[0], e[1], e[2], e[3], false, true); });
        return e;
    };
    EXPECT_EQ(extent(icon), extent(plain));
    CUICSewControl::kmtLayout = true;
    // From the last point (0, 5000): 4.5 mm to each side and 9 mm further.
    EXPECT_EQ(extent(icon), (std::array<std::int32_t, 4>{-4500, 4500, 0, 14000}));
    EXPECT_EQ(extent(plain), (std::array<std::int32_t, 4>{-1500, 1500, 0, 5000}));
    Icon first, second(PegRGB(200, 0, 0));
    ui.run([&] {
        MMU::CRcPtr<UICI::IUIAction> a(CUICSewStitchSnapshot::createSetPatternTypeIconAction(44, first.provider.get()));
        MMU::CRcPtr<UICI::IUIAction> b(CUICSewStitchSnapshot::createSetPatternTypeIconAction(44, second.provider.get()));
        a->execute(0.0f);
        b->execute(0.0f);
        EXPECT_EQ(CUICSewStitchSnapshot::patternTypeIcons().findIcon(44), first.provider.get());
        EXPECT_EQ(CUICSewStitchSnapshot::patternTypeIcons().findIcon(31), nullptr);
    });
}

}  // namespace
