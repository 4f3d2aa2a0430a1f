/*
 * Turns one pattern's segments of stitch steps into points and draws them into a widget.
 * loadStitches merges the segments of a message, and collectStitchPoints runs their steps into
 * positions from the start point, which the extent, position, end point and drawing code all build
 * on. drawStitches, from a widget's style bits, and drawOnView, from a view's settings, each fill
 * a CLook; drawLook then reads the sewing position into a CFrame, maps the points and paints the
 * layers in order. The selection and sewing position are read through m_combination. Segment
 * models draw the same points through drawSegment or a view.
 */
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"

#include <algorithm>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/IParameterSet.h"
#include "platform/peg/PegScreen.h"
#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/ISewCombinationPosition.h"
#include "ui/UICSew/CUICSewStitchView.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSew {

namespace {

// 120 and 114 are looked up in the pattern's own parameter set while loading. 70 is sent when a
// segment is chosen, and 81, 330 and 385 are read as last values while drawing. 70, 81 and 385
// match the constants in the combination and have to stay equal to them.
constexpr std::int32_t kPatternSidewaysPar = 120;
constexpr std::int32_t kPatternShowPenetrationPar = 114;
constexpr std::int32_t kPatternSegmentIndexPar = 70;
constexpr std::int32_t kPatternCombinationModePar = 81;
constexpr std::int32_t kPatternNeedleWidthPar = 330;
constexpr std::int32_t kPatternMultiMovePar = 385;

constexpr COLORVAL kPatternBlue = PegRGB(0, 0, 255);
constexpr COLORVAL kPatternDarkRed = PegRGB(0xBF, 0, 0);
constexpr COLORVAL kPatternCrossColour = COLORVAL(180) << 24;
constexpr COLORVAL kPatternSegmentBlue = PegRGB(0, 0, 187);

// The value belongs to the parameter, so the caller's holder keeps that parameter referenced while
// the value is in use. Reusing the holder for a second lookup lets go of the first parameter, so
// finish with the first value before that. Null means no set or no such parameter.
const PARI::CVariant* patternParamValue(const PARI::IParameterSet* set, std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder)
{
    if (!set) return nullptr;
    holder = set->getById(id);
    return holder.isNull() ? nullptr : holder->getValue(PARI::CParameter::Temp, true);
}

// Made on first use and shared by every snapshot. The extra reference is not given back, so the
// marker stays alive between drawings.
UIF::CUIFLoadableBitmapProvider* patternPenetrationMarker()
{
    static UIF::CUIFLoadableBitmapProvider* marker = [] {
        UIF::CUIFLoadableBitmapProvider* made = UIF::CUIFLoadableBitmapProvider::getOrCreate("sew_penetration_marker");
        made->addRef();
        made->setTransparentColor(255, 255, 255);
        return made;
    }();
    return marker;
}

void patternDrawCentred(UIF::CUIFWidget* widget, UIF::IUIFBitmapProvider* provider, std::int32_t x, std::int32_t y)
{
    PegBitmap* bitmap = provider ? provider->getBitmap() : nullptr;
    if (!bitmap) return;
    // The pin covers the bitmap until the function returns, so it has to be made before the bitmap
    // is drawn. Halving rounds down: a bitmap 21 wide centred on x 100 starts at 90.
    UIF::IUIFBitmapProvider::CPin pin(bitmap);
    widget->Bitmap(PegPoint{std::int16_t(x - bitmap->wWidth / 2), std::int16_t(y - bitmap->wHeight / 2)}, bitmap);
}

// One pixel in four along the line (dot pattern 0x11111111).
void patternDottedLine(UIF::CUIFWidget* widget, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, COLORVAL colour)
{
    // Bresenham stepping with dy kept negative, so that a single error term serves both axes. The
    // counter i runs over pixels of the longer axis: a line from x 0 to x 8 at one height paints x
    // 0, 4 and 8.
    const std::int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const std::int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    std::int32_t err = dx + dy;
    for (std::int32_t i = 0;; ++i) {
        if (i % 4 == 0) widget->Line(x0, y0, x0, y0, colour, 1);
        // Tested after painting and before stepping, so a line whose ends coincide paints its one
        // pixel and stops.
        if (x0 == x1 && y0 == y1) break;
        const std::int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

bool patternInside(const PegRect& clip, std::int32_t x, std::int32_t y)
{
    // All four edges count as inside.
    return x >= clip.wLeft && x <= clip.wRight && y >= clip.wTop && y <= clip.wBottom;
}

bool patternIsLargeScreen()
{
    return PegThing::Screen() && PegThing::Screen()->GetXRes() > 500;
}

// The stitches on the screen, each coordinate held to what a PegPoint takes.
std::vector<PegPoint> toScreen(const CStitchMapping& mapping, const std::vector<CUICSewStitchSnapshotPattern::CStitchPoint>& points)
{
    // The result has one entry per point in the same order; the drawing code relies on index i
    // meaning the same stitch in both vectors.
    std::vector<PegPoint> mapped;
    mapped.reserve(points.size());
    for (const CUICSewStitchSnapshotPattern::CStitchPoint& p : points) {
        std::int32_t x = p.x, y = p.y;
        mapping.toScreen(x, y);
        // Clamped before the narrowing cast: without it a far-off x of 40000 would wrap to -25536
        // and the line would run to the opposite side of the screen.
        mapped.push_back(PegPoint{std::int16_t(std::clamp(x, -32768, 32767)), std::int16_t(std::clamp(y, -32768, 32767))});
    }
    return mapped;
}

}  // namespace

// How one drawing looks: the snapshot's style bits or a view's settings turned into the same
// switches.
struct CUICSewStitchSnapshotPattern::CLook {
    // Passed to collectStitchPoints: 0 gives the stitches as loaded, 1 corrects them by the recent
    // segments.
    std::int32_t mode = 0;
    bool single = false;
    bool multiMove = false;
    bool icon = false;
    bool iconOnExtent = false;
    COLORVAL lineColour = 0;
    std::int32_t lineWidth = 1;
    // 0: the snapshot's rules; 1 or 3: the view's highlight mode; -1: a view without one.
    std::int32_t highlightMode = 0;
    COLORVAL highlightColour = kPatternBlue;
    std::int32_t highlightWidth = 1;
    // Compared with a point's element only in highlight mode 3; -1 matches no element, since those
    // count from 0.
    std::int32_t segment = -1;
    bool redInvalid = true;
    bool crosses = false;
    bool connector = false;
    COLORVAL connectorColour = kPatternBlue;
    bool circles = false;
    // 0 none, 1 the snapshot's bar, 2 the view's bar.
    std::int32_t bar = 0;
    bool sewingViewBar = false;
    COLORVAL barColour = kPatternDarkRed;
    std::int32_t barOffset = 0;
    bool barVertical = false;
    // 0 none, 1 circle or bitmap by sewingView, 2 always the bitmap.
    std::int32_t marker = 0;
    bool sewingView = false;
    // The style bits the snapshot's colours follow.
    std::uint16_t style = 0;
};

// Construction

CUICSewStitchSnapshotPattern::CUICSewStitchSnapshotPattern(ISewCombinationPosition* combination,
                                                           const MMU::CRcPtrConst<MSBI::CSewPatternStitches>& stitches)
    : m_combination(combination)
{
    // The combination is held as a bare pointer and used without a null test throughout, so it
    // must stay alive until leaveCombination replaces it.
    QEL_ASSERT(combination != nullptr);
    loadStitches(stitches);
}

CUICSewStitchSnapshotPattern::CUICSewStitchSnapshotPattern(ISewCombinationPosition* combination,
                                                           std::uint16_t patternIndex)
    : m_patternIndex(patternIndex), m_combination(combination)
{
    // Without stitches the segment list stays empty, so there are no stitch points until
    // loadStitches is called.
    QEL_ASSERT(combination != nullptr);
}

CUICSewStitchSnapshotPattern::~CUICSewStitchSnapshotPattern()
{
    // The view class gets the bare address while the object still exists; nothing may look the
    // snapshot up through it afterwards.
    CUICSewStitchView::forgetSnapshot(this);
}

void CUICSewStitchSnapshotPattern::loadStitches(const MMU::CRcPtrConst<MSBI::CSewPatternStitches>& stitches)
{
    QEL_ASSERT(!stitches.isNull());
    // Can be called again for a pattern already loaded: index, count, type and flags are
    // overwritten, while the segments are merged into those already held.
    m_patternIndex = stitches->getFirstValue();
    m_repeatCount = stitches->getSecondValue();
    m_sideways = false;
    const PARI::IParameterSet* set = stitches->getParamSet();
    MMU::CRcPtrConst<PARI::CParameter> holder;
    // A sideways pattern runs for one round whatever count the message carried, which also keeps a
    // count of 0 from becoming the default number of rounds. The flag later adds the cross on the
    // last stitch.
    if (const PARI::CVariant* v = patternParamValue(set, kPatternSidewaysPar, holder); v && v->isScalar() && v->getBool()) {
        m_sideways = true;
        m_repeatCount = 1;
        m_regular = false;
    }
    const PARI::CVariant* show = patternParamValue(set, kPatternShowPenetrationPar, holder);
    m_showPenetration = show && show->isScalar() && show->getBool();
    m_patternType = stitches->getPatternType();
    for (const MSBI::CSewSegmentStitches* s = stitches->begin(); s; s = stitches->nextSegment(s)) {
        const MMU::CRcPtrConst<MSBI::CSewSegmentStitches> segment(s);
        // Segments are matched by their first value and replaced in place, so the order that
        // collectStitchPoints walks is kept. Holding 0, 1, 2 and receiving 1 and 3 gives 0, the
        // new 1, 2, 3. A segment the message leaves out stays as it was.
        const auto same = std::find_if(m_segments.begin(), m_segments.end(),
                                       [&](const auto& listed) { return listed->getFirstValue() == s->getFirstValue(); });
        if (same != m_segments.end()) {
            *same = segment;
        } else {
            m_segments.push_back(segment);
        }
    }
    // Filled only when empty. It copies the references and not the stitches, so when a later
    // message replaces an entry of m_segments, this list still holds the earlier segment. Mode 1
    // works from that difference.
    if (m_recentSegments.empty()) m_recentSegments = m_segments;
    notifyAll();
}

void CUICSewStitchSnapshotPattern::leaveCombination()
{
    // One static record stands in for every pattern that has left, so a widget still holding the
    // snapshot can ask for a position without reaching the former combination. The pointer does
    // not become null.
    static CSewPositionRecord none;
    detachProviders();
    m_combination = &none;
}

void CUICSewStitchSnapshotPattern::setStartPoint(std::int32_t x, std::int32_t y)
{
    m_startX = x;
    m_startY = y;
}

void CUICSewStitchSnapshotPattern::getStartPoint(std::int32_t& x, std::int32_t& y) const
{
    x = m_startX;
    y = m_startY;
}

std::int32_t CUICSewStitchSnapshotPattern::getRepeatCount() const
{
    // A count of 0 stands for a fixed number of rounds, so a full layout of such a pattern is
    // still finite and not empty.
    if (m_repeatCount != 0) return m_repeatCount;
    return CUICSewControl::kmtLayout ? 50 : 10;
}

// With keep, the segments as they are now become the base for mode 1. Without it the list is left
// empty: mode 1 then behaves as mode 0, and the next loadStitches fills the list again.
void CUICSewStitchSnapshotPattern::keepRecentSegments(bool keep)
{
    m_recentSegments.clear();
    if (keep) m_recentSegments = m_segments;
}

// Repetitions count from 0, so a segment with second value 3 gives 2. An id that is not in the
// list gives 0. Callers use it as the upper limit for the combination's repetition.
std::int32_t CUICSewStitchSnapshotPattern::getLastRepetition(std::int32_t segmentId) const
{
    for (const auto& segment : m_segments) {
        if (segment->getFirstValue() == segmentId) return std::int32_t(segment->getSecondValue()) - 1;
    }
    return 0;
}

// Patterns of these types are shown by a bitmap; drawLook does not draw stitch lines for them.
bool CUICSewStitchSnapshotPattern::isIconType(std::int32_t patternType)
{
    return patternType == 31 || patternType == 32 || patternType == 35 || patternType == 44;
}

// Layout

void CUICSewStitchSnapshotPattern::collectStitchPoints(std::int32_t mode, bool single, std::vector<CStitchPoint>& points)
{
    // Adds up relative steps from the start point, which itself is not a point: start x 1000 with
    // steps 200 and -50 gives 1200 and 1150. x and y run on through segments, repetitions and
    // rounds, so each continues where the last one ended.
    points.clear();
    points.reserve(300);
    const std::int32_t rounds = single ? 1 : getRepeatCount();
    // Without recent segments there is nothing to correct against, so the stitches are taken as
    // loaded.
    if (mode == 1 && m_recentSegments.empty()) mode = 0;
    std::int32_t x = m_startX, y = m_startY;
    std::int32_t element = 0;
    for (std::int32_t round = 0; round < rounds; ++round) {
        // The two lists are paired by place and not by id, so the shorter one limits how many
        // segments are laid out. The element number runs on over the rounds: two segments in three
        // rounds give elements 0 to 5, and only the first round's numbers equal places in the
        // list.
        const std::size_t count = mode == 1 ? std::min(m_segments.size(), m_recentSegments.size()) : m_segments.size();
        for (std::size_t i = 0; i < count; ++i, ++element) {
            const MSBI::CSewSegmentStitches& segment = *m_segments[i].get();
            const MSBI::CSewSegmentStitches* recent = mode == 1 ? m_recentSegments[i].get() : nullptr;
            for (std::int32_t r = 0; r < segment.getSecondValue(); ++r) {
                const MSBI::CSewStitch* other = recent ? recent->begin() : nullptr;
                std::int32_t n = 0;
                for (const MSBI::CSewStitch* s = segment.begin(); s; s = segment.nextStitch(s), ++n) {
                    if (recent) {
                        // The recent segment has fewer stitches: this repetition ends here, and
                        // the next one starts from the position reached so far.
                        if (!other) break;
                        // Takes the change of the reference since the recent segment out of the
                        // step. With dx 500, a reference of 120 now and 100 before, x moves by
                        // 480. In y this is done only for stitches that have a dy of their own, so
                        // the others stay level.
                        x += s->dx - (s->xReference - other->xReference);
                        if (s->dy != 0) y += s->dy - (s->yReference - other->yReference);
                        other = recent->nextStitch(other);
                    } else {
                        x += s->dx;
                        if (s->dy != 0) y += s->dy;
                    }
                    // The first stitch of a repetition is not treated as a jump even if it is
                    // flagged, so it is joined to the stitch before it. Corrected stitches count
                    // as valid, whatever their flag says.
                    points.push_back(CStitchPoint{element, r, s->jump != 0 && n > 0, recent ? true : s->valid != 0, x, y});
                }
            }
        }
    }
    // Widens the extent around the last stitch to leave room for the icon. A margin of 4 would add
    // points 2000 to either side and one 4000 further in y. They are marked as jumps so that no
    // line is drawn to them, but the last of them is what getEndPoint then returns.
    if (mode == 0 && CUICSewControl::kmtLayout && kIconMarginMm > 0 && isIconType(m_patternType)) {
        const std::int32_t half = kIconMarginMm * 1000 / 2;
        points.push_back(CStitchPoint{0, 0, true, true, x + half, y});
        points.push_back(CStitchPoint{0, 0, true, true, x - half, y});
        points.push_back(CStitchPoint{0, 0, true, true, x, y + kIconMarginMm * 1000});
    }
}

void CUICSewStitchSnapshotPattern::getExtent(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY, std::int32_t& maxY,
                                             bool balanced, bool singlePass)
{
    std::vector<CStitchPoint> points;
    collectStitchPoints(balanced ? 1 : 0, singlePass, points);
    // Without points the four outputs are left untouched, so callers have to set them beforehand.
    if (points.empty()) return;
    minX = maxX = points.front().x;
    minY = maxY = points.front().y;
    for (const CUICSewStitchSnapshotPattern::CStitchPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
}

void CUICSewStitchSnapshotPattern::getStitchPosition(std::int32_t, std::int32_t segmentIndex, std::int32_t stitchIndex,
                                                     std::int32_t& x, std::int32_t& y)
{
    std::vector<CStitchPoint> points;
    collectStitchPoints(0, true, points);
    // The combination's repetition can be beyond what this segment has: repetition 4 in a segment
    // sewn 3 times is read as 2, its last.
    const std::int32_t repetition = std::min(m_combination->getCurrentRepetition(), getLastRepetition(segmentIndex));
    std::int32_t n = 0;
    for (const CUICSewStitchSnapshotPattern::CStitchPoint& p : points) {
        if (p.element != segmentIndex || p.repetition != repetition) continue;
        // -1 takes the first stitch of the repetition; other indices count from 0 within it, jumps
        // included.
        if (stitchIndex == -1 || n == stitchIndex) {
            x = p.x;
            y = p.y;
            return;
        }
        ++n;
    }
    // No such stitch gives 0, 0, which cannot be told from a stitch lying at the origin.
    x = 0;
    y = 0;
}

// x and y go in as the start of the pattern and come out as its end, so a caller can hand the same
// pair to the next pattern. The start point is borrowed for the layout and put back before the
// empty test, so it is restored on both ways out. Without points the pair stays the start.
void CUICSewStitchSnapshotPattern::getEndPoint(std::int32_t& x, std::int32_t& y)
{
    const std::int32_t startX = m_startX, startY = m_startY;
    m_startX = x;
    m_startY = y;
    std::vector<CStitchPoint> points;
    collectStitchPoints(0, false, points);
    m_startX = startX;
    m_startY = startY;
    if (points.empty()) return;
    x = points.back().x;
    y = points.back().y;
}

// The value model

float CUICSewStitchSnapshotPattern::getValue()
{
    return float(m_combination->getCurrentElement());
}

// Only sends the parameter, with the fraction cut off. Nothing is stored here, so getValue shows
// the new segment once the combination's position has changed.
void CUICSewStitchSnapshotPattern::setValue(float value)
{
    sendLong(kPatternSegmentIndexPar, static_cast<std::int32_t>(value));
}

// Makes a new model on every call and keeps no pointer to it.
UIF::CUIFPresentationModel* CUICSewStitchSnapshotPattern::getItemModel(float value)
{
    return new CSegmentPresentationModel(this, static_cast<std::int32_t>(value));
}

bool CUICSewStitchSnapshotPattern::isSelected()
{
    return m_combination->getSelectedPatternIndex() == m_patternIndex || m_combination->isAllPatternsSelected();
}

// Drawing

std::vector<std::int32_t> CUICSewStitchSnapshotPattern::needleOffsets(const CStitchMapping& mapping) const
{
    // The distances in pixels at which each line or marker is repeated, one for each pair of
    // limits in the parameter.
    std::vector<std::int32_t> offsets;
    const std::optional<std::vector<double>> ranges = lastReals(kPatternNeedleWidthPar);
    if (ranges) {
        std::int32_t zeroX = 0, zeroY = 0;
        mapping.toScreen(zeroX, zeroY);
        for (std::size_t i = 0; i + 1 < ranges->size(); i += 2) {
            // The middle of the pair, in thousandths: 1.0 and 3.0 give 2000. Mapping it and then
            // subtracting the mapped zero leaves a distance on the screen instead of a position. A
            // last value without a partner is ignored.
            std::int32_t x = PARI::CVariant::truncateToLong(((*ranges)[i] + (*ranges)[i + 1]) * 1000.0 / 2.0), y = 0;
            mapping.toScreen(x, y);
            offsets.push_back(x - zeroX);
        }
    }
    // The drawing loops run once per offset, so an empty list would draw nothing.
    if (offsets.empty()) offsets.push_back(0);
    return offsets;
}

bool CUICSewStitchSnapshotPattern::drawIcon(UIF::CUIFWidget* widget, const CStitchMapping& mapping, bool centredOnExtent,
                                            bool single)
{
    // False means that no bitmap was drawn; drawLook then still allows the circles and the marker.
    UIF::IUIFBitmapProvider* icon = patternTypeIcons().findIcon(m_patternType);
    if (!icon || !icon->getBitmap()) return false;
    std::int32_t x = (widget->mClient.wLeft + widget->mClient.wRight) / 2;
    std::int32_t y = (widget->mClient.wTop + widget->mClient.wBottom) / 2;
    if (centredOnExtent) {
        std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        getExtent(minX, maxX, minY, maxY, false, single);
        // Both corners are mapped before the middle is taken, so the icon sits over the stitches
        // as they lie on the screen and not in the middle of the widget.
        std::int32_t x0 = minX, y0 = minY, x1 = maxX, y1 = maxY;
        mapping.toScreen(x0, y0);
        mapping.toScreen(x1, y1);
        x = (x0 + x1) / 2;
        y = (y0 + y1) / 2;
    }
    patternDrawCentred(widget, icon, x, y);
    return true;
}

void CUICSewStitchSnapshotPattern::drawStitches(const CStitchMapping& mapping, UIF::CUIFWidget* widget, bool singlePass)
{
    const std::uint16_t style = widget->Style();
    CLook look;
    look.style = style;
    look.mode = (style & STYLE_BALANCE_PREVIEW) ? 1 : 0;
    look.single = singlePass;
    // The parameter is read only if the style bit is set, and an unset one counts as off.
    look.multiMove = (style & 0x0020) && lastBool(kPatternMultiMovePar).value_or(false);
    look.sewingView = style & STYLE_SEWING_VIEW;
    // An icon type gets its bitmap in the sewing view, or in a widget with status 0x0100 whose
    // style name is not "self"; a widget without a name counts as not "self". The balance preview
    // shows no icon.
    if (isIconType(m_patternType) && !(style & STYLE_BALANCE_PREVIEW)) {
        const char* name = widget->getStyleName();
        const bool notSelf = !name || std::strcmp(name, "self") != 0;
        if ((style & STYLE_SEWING_VIEW) || (widget->StatusIs(0x0100) && notSelf)) {
            look.icon = true;
            look.iconOnExtent = style & (STYLE_SELECTION_BAR | STYLE_SEWING_VIEW);
        }
    }
    look.lineColour = snapshotBackgroundColor.getValue() & PegRGBMask;
    look.redInvalid = !(style & STYLE_BALANCE_PREVIEW);
    look.crosses = m_showPenetration && (style & STYLE_SEWING_VIEW);
    look.connector = m_patternType == 44 && (style & 0x0020);
    look.circles = m_showPenetration && (style & STYLE_WIDE_MARGIN) && !(style & STYLE_SEWING_VIEW);
    // Bar and marker exclude each other: with the bar bit set, the position marker is not drawn
    // even if the wide margin is.
    if (style & 0x0100) {
        look.bar = 1;
        look.sewingViewBar = style & STYLE_SEWING_VIEW;
    } else if (style & STYLE_WIDE_MARGIN) {
        look.marker = 1;
    }
    drawLook(widget, mapping, look);
}

void CUICSewStitchSnapshotPattern::drawOnView(UIF::CUIFWidget* widget, CUICSewStitchView* view)
{
    // The style member stays 0 here, so the rules that test style bits do not apply and the view's
    // settings decide alone.
    CLook look;
    look.mode = view->balanced ? 1 : 0;
    look.single = view->repeatMode == 1;
    look.multiMove = view->multiMove && lastBool(kPatternMultiMovePar).value_or(false);
    if (isIconType(m_patternType) &&
        (view->iconMode == 1 || (view->iconMode == 2 && m_combination->getSelectedPatternIndex() == m_patternIndex))) {
        look.icon = true;
        look.iconOnExtent = true;
    }
    look.lineColour = view->lineColor.getValue() & PegRGBMask;
    look.lineWidth = view->lineWidth;
    // Modes other than 1 and 3 become -1 and not 0, because 0 would make choosePen fall back to
    // the snapshot's style rules.
    look.highlightMode = view->highlightMode == 1 || view->highlightMode == 3 ? view->highlightMode : -1;
    look.highlightColour = view->highlightColor.getValue() & PegRGBMask;
    look.highlightWidth = view->highlightWidth;
    look.segment = view->selectedSegment;
    look.redInvalid = !view->balanced;
    look.crosses = m_showPenetration;
    look.connector = m_patternType == 44 && view->multiMove;
    look.connectorColour = look.lineColour;
    // A set bar colour takes precedence over the marker.
    if (view->barColor.isSet()) {
        look.bar = 2;
        look.barColour = view->barColor.getValue() & PegRGBMask;
        look.barOffset = view->barOffset;
        look.barVertical = view->mappingMode == 2;
    } else if (view->marker) {
        look.marker = 2;
    }
    drawLook(widget, view->getMapping(), look);
}

// What one drawing works from: the combination's position, read once before anything is drawn,
// and the pattern's stitches, as points and on the screen.
struct CUICSewStitchSnapshotPattern::CFrame {
    PegRect clip;
    std::int32_t selected = 0;
    std::int32_t current = 0;
    std::int32_t stitch = 0;
    std::int32_t repetition = 0;
    bool highlight = false;
    bool isSelectedPattern = false;
    bool iconDrawn = false;
    // points and mapped run in parallel, one entry per stitch; offsets is filled with at least one
    // entry.
    std::vector<CStitchPoint> points;
    std::vector<std::int32_t> offsets;
    std::vector<PegPoint> mapped;
};

void CUICSewStitchSnapshotPattern::drawLook(UIF::CUIFWidget* widget, const CStitchMapping& mapping, const CLook& look)
{
    // Later layers cover earlier ones: icon, lines, connector, circles, then bar or marker.
    // Position and stitches have to be in the frame before the layers that read them. A drawn icon
    // suppresses circles and marker, but not the bar.
    CFrame frame;
    readPosition(widget, look, frame);
    if (look.icon) frame.iconDrawn = drawIcon(widget, mapping, look.iconOnExtent, look.single);
    mapStitches(mapping, look, frame);
    if (!look.icon && !isIconType(m_patternType)) drawLines(widget, look, frame);
    if (look.connector && frame.points.size() > 1) drawConnector(widget, look, frame);
    if (look.circles && !frame.iconDrawn) drawPenetrationCircles(widget, frame);
    const bool before = m_combination->isPositionBeforeFirstPattern();
    if (look.bar == 1) {
        if (frame.isSelectedPattern) drawSnapshotBar(widget, look, frame, before);
    } else if (look.bar == 2) {
        if (frame.isSelectedPattern) drawViewBar(widget, look, frame, before);
    } else if (look.marker != 0 && !frame.iconDrawn) {
        drawPosition(widget, look, frame);
    }
}

void CUICSewStitchSnapshotPattern::readPosition(UIF::CUIFWidget* widget, const CLook& look, CFrame& frame)
{
    frame.clip = widget->mClient;
    frame.selected = m_combination->getSelectedPatternIndex();
    frame.current = m_combination->getCurrentElement();
    frame.stitch = m_combination->getCurrentStitch();
    // Held to the last repetition of the current segment, as in getStitchPosition, so that the
    // marker finds a stitch when the combination's count is higher.
    frame.repetition = std::min(m_combination->getCurrentRepetition(), getLastRepetition(frame.current));
    frame.highlight = isSelected();
    // The parameter can only take the highlight away; while it is unset, the selection alone
    // decides.
    if (const std::optional<bool> combination = lastBool(kPatternCombinationModePar)) frame.highlight = frame.highlight && *combination;
    if (look.style & STYLE_SEWING_VIEW) frame.highlight = false;
    frame.isSelectedPattern = frame.selected == m_patternIndex;
}

void CUICSewStitchSnapshotPattern::mapStitches(const CStitchMapping& mapping, const CLook& look, CFrame& frame)
{
    collectStitchPoints(look.mode, look.single, frame.points);
    frame.offsets = needleOffsets(mapping);
    frame.mapped = toScreen(mapping, frame.points);
}

// A line from each stitch to the next one that is not a jump, where either end is inside the clip.
void CUICSewStitchSnapshotPattern::drawLines(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame)
{
    // Index of the last stitch that was not a jump, -1 before the first. A jump does not reset it,
    // so the line spans the jump from the stitch before it to the one after.
    std::ptrdiff_t previous = -1;
    for (std::size_t i = 0; i < frame.points.size(); ++i) {
        if (frame.points[i].jump) continue;
        if (previous >= 0) {
            const PegPoint a = frame.mapped[std::size_t(previous)], b = frame.mapped[i];
            const bool shown = patternInside(frame.clip, a.x, a.y) || patternInside(frame.clip, b.x, b.y);
            // Stitches falling on the same pixel give no line, and so no cross either.
            if (shown && !(a == b)) drawLine(widget, look, frame, frame.points[std::size_t(previous)], frame.points[i], a, b);
        }
        previous = std::ptrdiff_t(i);
    }
}

// One line at each needle's offset, with the penetration's cross at its start.
void CUICSewStitchSnapshotPattern::drawLine(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame,
                                            const CStitchPoint& from, const CStitchPoint& to, PegPoint a, PegPoint b)
{
    COLORVAL colour = look.lineColour;
    std::int32_t width = look.lineWidth;
    choosePen(look, frame, to, colour, width);
    // Comes after choosePen so that an invalid stitch stays red within a highlighted pattern. One
    // invalid end is enough, so the lines on both sides of the stitch turn red.
    if (look.redInvalid && (!to.valid || !from.valid)) colour = kPatternDarkRed, width = 2;
    for (const std::int32_t offset : frame.offsets) {
        widget->Line(a.x - offset, a.y, b.x - offset, b.y, colour, width);
        // Drawn after its line, so it lies on top. Only the start of a line gets a cross, which
        // leaves the last stitch without one.
        if (look.crosses) {
            widget->Line(a.x - offset - 1, a.y, a.x - offset + 1, a.y, kPatternCrossColour, width);
            widget->Line(a.x - offset, a.y - 1, a.x - offset, a.y + 1, kPatternCrossColour, width);
        }
    }
}

// The highlight of the line into p: by the view's highlight mode, or by the snapshot's style bits.
void CUICSewStitchSnapshotPattern::choosePen(const CLook& look, const CFrame& frame, const CStitchPoint& p, COLORVAL& colour,
                                             std::int32_t& width)
{
    // Mode 1 lights the whole pattern if it is selected, if all are, or, with multi-move, if it
    // comes after the selected one. Mode 3 lights one segment. With -1 neither applies and the
    // caller's colour and width stay.
    if (look.highlightMode != 0) {
        const bool lit = look.highlightMode == 1
                             ? (frame.isSelectedPattern || m_combination->isAllPatternsSelected() ||
                                (look.multiMove && frame.selected < m_patternIndex))
                             : look.highlightMode == 3 && p.element == look.segment;
        if (lit) colour = look.highlightColour, width = look.highlightWidth;
        return;
    }
    const std::uint16_t style = look.style;
    // The rules below run from general to specific, and a later one overwrites an earlier one. The
    // width of 2 comes with style bit 0x0020, except for the current element under bit 0x0010,
    // which is drawn 2 wide regardless.
    const std::int32_t wide = (style & 0x0020) ? 2 : 1;
    if (frame.highlight || ((style & STYLE_WIDE_MARGIN) && frame.isSelectedPattern && p.element == frame.current &&
                            !(style & STYLE_SEWING_VIEW))) {
        colour = kPatternBlue, width = wide;
    } else if ((style & 0x0010) && p.element == frame.current) {
        colour = kPatternBlue, width = 2;
    }
    // With pattern 2 selected, patterns 3 and up turn blue as well, since they move along with it.
    if (look.multiMove && frame.selected < m_patternIndex) colour = kPatternBlue, width = wide;
}

// The dotted line from the first stitch to the last, beside the selected pattern and on the last one.
void CUICSewStitchSnapshotPattern::drawConnector(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame)
{
    // With pattern 4 selected, patterns 3 and 5 draw the line, and so does the last pattern of the
    // combination. The selected one draws none unless it is the last.
    const std::int32_t index = m_patternIndex;
    if (frame.selected == index + 1 || frame.selected == index - 1 || index == m_combination->getPatternCount() - 1) {
        patternDottedLine(widget, frame.mapped.front().x, frame.mapped.front().y, frame.mapped.back().x, frame.mapped.back().y,
                          look.connectorColour);
    }
}

void CUICSewStitchSnapshotPattern::drawPenetrationCircles(UIF::CUIFWidget* widget, const CFrame& frame)
{
    for (std::size_t i = 0; i < frame.points.size(); ++i) {
        // The stitch itself is tested against the clip, before the needle offset is added.
        if (frame.points[i].jump || !patternInside(frame.clip, frame.mapped[i].x, frame.mapped[i].y)) continue;
        for (const std::int32_t offset : frame.offsets) {
            const int x = frame.mapped[i].x + offset, y = frame.mapped[i].y;
            widget->Ellipse(PegRect(x - 3, y - 3, x + 3, y + 3), PegColor(BLACK, WHITE, CF_FILL), 1);
        }
    }
}

// The dashed bar at the top (before the first pattern) or the bottom; in the sewing view a white
// one through the first or last stitch.
void CUICSewStitchSnapshotPattern::drawSnapshotBar(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame, bool before)
{
    const PegRect& clip = frame.clip;
    // b is both pen width and dash length, g the gap. In red the dashes start every 4 pixels, in
    // white every 6.
    const bool white = look.sewingViewBar;
    const int b = white ? 4 : 3, g = white ? 2 : 1;
    int y = before ? clip.wTop + 2 : clip.wBottom - 4;
    // The white bar follows the stitches instead of the widget's edge, so mapStitches must have
    // run; without stitches it lies at y 0.
    if (white) y = frame.mapped.empty() ? 0 : (before ? frame.mapped.front().y : frame.mapped.back().y);
    for (int x = clip.wLeft + 3; x < clip.wRight - g - 2; x += b + g) {
        widget->Line(x, y, x + b - 2, y, white ? WHITE : kPatternDarkRed, b);
    }
}

// The view's dotted bar at the start (before the first pattern) or the end, across or upright.
void CUICSewStitchSnapshotPattern::drawViewBar(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame, bool before)
{
    const PegRect& clip = frame.clip;
    if (look.barVertical) {
        // Mirrored between the two edges: with a client area from 0 to 99 and an offset of 3, the
        // bar stands at 3 or at 94.
        const int x = before ? clip.wLeft + look.barOffset : clip.wRight - look.barOffset - 2;
        for (int y = clip.wTop + 5; y < clip.wBottom - 5; y += 4) widget->Line(x, y, x, y + 1, look.barColour, 2);
    } else {
        const int y = before ? clip.wTop + look.barOffset : clip.wBottom - look.barOffset - 2;
        for (int x = clip.wLeft + 5; x < clip.wRight - 5; x += 4) widget->Line(x, y, x + 1, y, look.barColour, 2);
    }
}

// The marker on the current stitch and, sideways, the cross on the last one; the pointer
// parameter's values, where set, stand for the combination's position.
void CUICSewStitchSnapshotPattern::drawPosition(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame)
{
    std::int32_t selected = frame.selected, current = frame.current, stitch = frame.stitch;
    // Needs at least three values: pattern, element and stitch. Each one replaces the
    // combination's on its own, and a negative one leaves it as it is, so -1, 2, 5 keeps the
    // selected pattern but moves the marker to stitch 5 of element 2.
    if (const std::optional<std::vector<std::int32_t>> pointer = lastLongs(CUICSewStitchView::kPointerParameter);
        pointer && pointer->size() > 2) {
        if ((*pointer)[0] >= 0) selected = (*pointer)[0];
        if ((*pointer)[1] >= 0) current = (*pointer)[1];
        if ((*pointer)[2] >= 0) stitch = (*pointer)[2];
    }
    if (selected != m_patternIndex) return;
    drawStitchMarker(widget, look, frame, current, stitch);
    if (m_sideways) drawSidewaysCross(widget, frame);
}

// The marker on the stitch-th stitch of the current element in the current repetition, if inside the clip.
void CUICSewStitchSnapshotPattern::drawStitchMarker(UIF::CUIFWidget* widget, const CLook& look, const CFrame& frame,
                                                    std::int32_t current, std::int32_t stitch)
{
    // Counts the stitches of the wanted element and repetition, jumps included, so stitch 2 is the
    // third match. Element numbers run on over the rounds, so an element belongs to a single round
    // and the marker appears in one place.
    std::int32_t n = 0;
    for (std::size_t i = 0; i < frame.points.size(); ++i) {
        if (frame.points[i].element != current || frame.points[i].repetition != frame.repetition) continue;
        if (n++ != stitch) continue;
        if (!patternInside(frame.clip, frame.mapped[i].x, frame.mapped[i].y)) return;
        for (const std::int32_t offset : frame.offsets) {
            const int x = frame.mapped[i].x + offset, y = frame.mapped[i].y;
            if (look.marker == 2 || look.sewingView) {
                patternDrawCentred(widget, patternPenetrationMarker(), x, y);
            } else {
                // Stitch 1 of element 0 gets a larger circle with a thicker frame: half size 6 and
                // frame 3 on a large screen, 5 and 2 on a small one, against 4 and 1 elsewhere.
                const bool atStart = current == 0 && stitch == 1;
                const int half = !atStart ? 4 : patternIsLargeScreen() ? 6 : 5;
                const int frameWidth = !atStart ? 1 : patternIsLargeScreen() ? 3 : 2;
                widget->Ellipse(PegRect(x - half, y - half, x + half, y + half), PegColor(kPatternBlue, PegRGB(0, 221, 0), CF_FILL),
                                frameWidth);
            }
        }
        return;
    }
}

// A red cross on the last stitch that is not a jump, if inside the clip.
void CUICSewStitchSnapshotPattern::drawSidewaysCross(UIF::CUIFWidget* widget, const CFrame& frame)
{
    // Counts down with an unsigned index: the test comes before the decrement, so the body sees
    // size - 1 down to 0 and an empty list is skipped. Jumps are passed over, including the points
    // added as icon margin.
    for (std::size_t i = frame.points.size(); i-- > 0;) {
        if (frame.points[i].jump) continue;
        const int x = frame.mapped[i].x, y = frame.mapped[i].y;
        if (patternInside(frame.clip, x, y)) {
            widget->Line(x - 10, y - 10, x + 10, y + 10, kPatternDarkRed, 2);
            widget->Line(x - 10, y + 10, x + 10, y - 10, kPatternDarkRed, 2);
        }
        return;
    }
}

// Segments

CUICSewStitchSnapshotPattern::CSegmentPresentationModel::CSegmentPresentationModel(CUICSewStitchSnapshotPattern* snapshot,
                                                                                   std::int32_t segmentId)
    : m_segmentId(segmentId), m_drawer(new CDrawer(this)), m_snapshot(snapshot)
{
    // The snapshot is kept as a bare pointer and used without a test when drawing, so it must
    // outlive the model's drawings.
    QEL_ASSERT(snapshot != nullptr);
}

void CUICSewStitchSnapshotPattern::CSegmentPresentationModel::CDrawer::drawEmpty(PegThing* thing)
{
    // Style bits exist only on a CUIFWidget, so any other thing is left empty.
    auto* widget = dynamic_cast<UIF::CUIFWidget*>(thing);
    if (widget && !(widget->Style() & STYLE_NO_STITCHES)) m_model->drawSegmentWidget(widget);
}

void CUICSewStitchSnapshotPattern::CSegmentPresentationModel::drawSegmentWidget(UIF::CUIFWidget* widget)
{
    const std::uint16_t style = widget->Style();
    if (style & STYLE_NO_STITCHES) return;
    // A view registered under the widget's style name takes over the drawing, and the style bits
    // below are then not looked at.
    if (CUICSewStitchView* view = CUICSewStitchView::find(widget->getStyleName())) {
        // Set before drawing, because drawOnView copies it into the look. The view is found by
        // name and keeps the value, so each segment model has to write its own id every time.
        view->selectedSegment = m_segmentId;
        m_snapshot->drawThroughView(widget, view);
        return;
    }
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Fits the whole pattern and not just the segment, so widgets of equal size showing different
    // segments of it share one scale and place.
    m_snapshot->getExtent(minX, maxX, minY, maxY, style & STYLE_BALANCE_PREVIEW, true);
    const PegRect area = widget->mClient.Shrunk((style & STYLE_WIDE_MARGIN) ? 3 : 2);
    CStitchMapping mapping;
    mapping.fit(minX, minY, maxX, maxY, area.wLeft, area.wTop, area.wRight, area.wBottom, true);
    m_snapshot->drawSegment(m_segmentId, mapping, widget);
}

void CUICSewStitchSnapshotPattern::drawSegment(std::int32_t segmentId, const CStitchMapping& mapping, UIF::CUIFWidget* widget)
{
    const std::uint16_t style = widget->Style();
    const PegRect clip = widget->mClient;
    std::vector<CStitchPoint> points;
    // One round only, so that a point's element is the segment's place in the list and can be
    // compared with segmentId.
    collectStitchPoints((style & STYLE_BALANCE_PREVIEW) ? 1 : 0, true, points);
    const std::vector<PegPoint> mapped = toScreen(mapping, points);
    std::ptrdiff_t previous = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].jump) continue;
        if (previous >= 0) {
            const PegPoint a = mapped[std::size_t(previous)], b = mapped[i];
            if (patternInside(clip, a.x, a.y) || patternInside(clip, b.x, b.y)) {
                // The whole pattern is drawn, with the wanted segment standing out in blue against
                // white. The line leading into the segment takes its colour, since the end point
                // decides.
                widget->Line(a.x, a.y, b.x, b.y, points[i].element == segmentId ? kPatternSegmentBlue : WHITE, 1);
            }
        }
        previous = std::ptrdiff_t(i);
    }
    if (m_showPenetration && (style & STYLE_WIDE_MARGIN)) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i].jump || !patternInside(clip, mapped[i].x, mapped[i].y)) continue;
            const int x = mapped[i].x, y = mapped[i].y;
            widget->Ellipse(PegRect(x - 3, y - 3, x + 3, y + 3), PegColor(BLACK, WHITE, CF_FILL), 1);
        }
    }
    const bool isSelectedPattern = m_combination->getSelectedPatternIndex() == m_patternIndex;
    if (style & 0x0100) {
        if (isSelectedPattern) {
            // The same red dashes as in drawSnapshotBar, at the top edge before the first pattern
            // and at the bottom otherwise.
            const int y = m_combination->isPositionBeforeFirstPattern() ? clip.wTop + 2 : clip.wBottom - 4;
            for (int x = clip.wLeft + 3; x < clip.wRight - 3; x += 4) widget->Line(x, y, x + 1, y, kPatternDarkRed, 3);
        }
    } else if (isSelectedPattern && (style & STYLE_WIDE_MARGIN) && segmentId == m_combination->getCurrentElement()) {
        const std::int32_t stitch = m_combination->getCurrentStitch();
        // The same limit as in readPosition, needed here because this path draws without a CFrame.
        const std::int32_t repetition =
            std::min(m_combination->getCurrentRepetition(), getLastRepetition(m_combination->getCurrentElement()));
        std::int32_t n = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i].element != segmentId || points[i].repetition != repetition) continue;
            if (n++ != stitch) continue;
            // The wanted stitch has been found, so a jump or a place outside the clip ends the
            // search without a marker instead of moving on to the next stitch.
            if (points[i].jump || !patternInside(clip, mapped[i].x, mapped[i].y)) break;
            const int x = mapped[i].x, y = mapped[i].y;
            const int frame = stitch == 1 && segmentId == 0 ? 2 : 1;
            widget->Ellipse(PegRect(x - 4, y - 4, x + 4, y + 4), PegColor(kPatternSegmentBlue, GREEN, CF_FILL), frame);
            break;
        }
    }
}

}  // namespace UICSew
