/*
 * Draws stitch pictures into widgets and renders them into bitmaps that are returned as
 * parameters. The drawer passes a widget either to a view registered under its style name or to
 * the plain path, which computes a mapping from micrometres to pixels, paints range, grid and
 * stitches in that order, and then treats the edges. Thumbnails run the same steps on a temporary
 * panel while a file-level target bitmap is set, which makes the edge treatment work on that
 * bitmap instead of the screen. The current settings come from the last parameter messages through
 * small readers that return an empty optional when a value is missing or of the wrong kind.
 */
#include "ui/UICSew/CUICSewStitchSnapshot.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "serialisation/BTI/CByteArray.h"
#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewStitchView.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UIF/CUIFBitmapDrawer.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFFontProvider.h"

namespace UICSew {

namespace {

constexpr std::int32_t kReversePar = 226;
constexpr std::int32_t kPenetrationRangePar = 360;
constexpr std::int32_t kNeedleBarRangePar = 373;
constexpr std::int32_t kManualPar = 61;
constexpr std::int32_t kTaperingPar = 301;
constexpr std::int32_t kSegmentIndexPar = 70;
constexpr std::int32_t kOverallWidthPar = 553;
constexpr std::int32_t kShowLengthTypePar = 555;
constexpr std::int32_t kOverallLengthPar = 327;
constexpr std::int32_t kLengthControlPar = 82;
constexpr std::int32_t kCuttingSpacePar = 167;
// Caps each grid loop, so a scale at which neighbouring lines fall on the same pixel cannot keep
// it running forever.
constexpr std::int32_t kMaxGridLines = 1000;

// Set only while makeThumbnail() draws and null otherwise; finishDrawing() and drawThroughView()
// use it to choose between bitmap and screen.
PegBitmap* s_target = nullptr;

// The result points into the parameter, so callers keep their own reference in a local while they
// read it.
const PARI::CVariant* valueOf(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    return parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
}

COLORVAL colourOf(const UIF::CUIFColor& colour)
{
    return colour.getValue();
}

// "%.1f" in the C locale.
void formatTenths(double value, char* out, std::size_t size)
{
    // One byte is held back because to_chars writes no terminator. A number that does not fit
    // gives an empty string rather than a cut one.
    const std::to_chars_result r = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, 1);
    *(r.ec == std::errc() ? r.ptr : out) = '\0';
}

UIF::CUIFLoadableBitmapProvider* forbiddenRangeIcon()
{
    static UIF::CUIFLoadableBitmapProvider* icon = [] {
        UIF::CUIFLoadableBitmapProvider* made = UIF::CUIFLoadableBitmapProvider::getOrCreate("forbiddenfootrange");
        // This extra reference is never given back, so the icon stays loaded for the life of the
        // program and the static pointer remains valid.
        made->addRef();
        return made;
    }();
    return icon;
}

}  // namespace

// Folds the scalar kinds into one: true reads as 1.0 and false as 0.0. An empty optional means
// missing or not scalar, which callers must keep apart from a real zero.
std::optional<double> lastNumber(std::int32_t id)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const PARI::CVariant* value = valueOf(last);
    if (!value || !value->isScalar()) return std::nullopt;
    return value->isBool() ? (value->getBool() ? 1.0 : 0.0) : value->isLong() ? double(value->getLong()) : double(value->getFloat());
}

// Built on lastNumber(), so any nonzero number counts as true, not only a stored boolean.
std::optional<bool> lastBool(std::int32_t id)
{
    const std::optional<double> number = lastNumber(id);
    if (!number) return std::nullopt;
    return *number != 0.0;
}

// Returns a copy that outlives the parameter. An empty vector is a valid result distinct from a
// missing one, and drawForbiddenRange() depends on that difference.
std::optional<std::vector<double>> lastReals(std::int32_t id)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const PARI::CVariant* value = valueOf(last);
    if (!value || !value->isDoubleVector()) return std::nullopt;
    return value->getDoubleVector();
}

std::optional<std::vector<std::int32_t>> lastLongs(std::int32_t id)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const PARI::CVariant* value = valueOf(last);
    if (!value || !value->isLongVector()) return std::nullopt;
    return value->getLongVector();
}

ISewStitchSnapshotCB::~ISewStitchSnapshotCB() = default;

void ISewStitchSnapshotCB::onNewStitchData(const MMU::CRcPtrConst<MSBI::CSewCombinationStitches>&) {}

// The drawer

CUICSewStitchSnapshot::CDrawer::CDrawer(CUICSewStitchSnapshot* snapshot) : m_snapshot(snapshot)
{
    QEL_ASSERT(snapshot != nullptr);
}

void CUICSewStitchSnapshot::CDrawer::drawEmpty(PegThing* thing)
{
    auto* widget = dynamic_cast<UIF::CUIFWidget*>(thing);
    // The snapshot pointer is tested because a widget may still hold this drawer after
    // detachProviders() has cut it off.
    if (!widget || !m_snapshot) return;
    if (CUICSewStitchView* view = CUICSewStitchView::find(widget->getStyleName())) {
        m_snapshot->drawThroughView(widget, view);
    } else {
        m_snapshot->draw(widget);
    }
}

CUICSewStitchSnapshot::CTextProviderExtent::CTextProviderExtent(CUICSewStitchSnapshot* snapshot) : m_snapshot(snapshot)
{
    QEL_ASSERT(snapshot != nullptr);
}

// Rounds both sides of the single-pass extent to whole millimetres. X from -4500 to 4400 gives
// (8900 + 500) / 1000 = 9 and Y from 0 to 12600 gives 13, so the text is "9x13". The result lives
// in m_text and is overwritten by the next call.
const char* CUICSewStitchSnapshot::CTextProviderExtent::getText()
{
    if (!m_snapshot) {
        m_text[0] = '\0';
        return m_text;
    }
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    m_snapshot->getExtent(minX, maxX, minY, maxY, false, true);
    const auto whole = [](std::int32_t low, std::int32_t high) {
        // Widened to 64 bits before subtracting, so extremes of opposite sign cannot overflow.
        return static_cast<long long>((std::int64_t(high) - low + 500) / 1000);
    };
    std::snprintf(m_text, sizeof m_text, "%lldx%lld", whole(minX, maxX), whole(minY, maxY));
    return m_text;
}

// Icons

UIF::IUIFBitmapProvider* CUICSewStitchSnapshot::CPatternTypeIcons::findIcon(std::int32_t patternType) const
{
    for (const CIcon& icon : m_icons) {
        if (icon.type == patternType) return icon.provider.get();
    }
    return nullptr;
}

// The first icon set for a type wins; later ones are dropped without replacing it.
void CUICSewStitchSnapshot::CPatternTypeIcons::setIcon(std::int32_t patternType, UIF::IUIFBitmapProvider* provider)
{
    if (!provider) return;
    if (findIcon(patternType)) {
        // A provider nobody else holds goes now.
        provider->addRef();
        provider->release();
        return;
    }
    m_icons.push_back(CIcon{patternType, MMU::CRcPtr<UIF::IUIFBitmapProvider>(provider)});
}

CUICSewStitchSnapshot::CActionSetPatternTypeIcon::CActionSetPatternTypeIcon(CPatternTypeIcons* icons, std::int32_t patternType,
                                                                            UIF::IUIFBitmapProvider* provider)
    : m_icons(icons), m_type(patternType), m_provider(provider)
{
    QEL_ASSERT(icons != nullptr);
}

// Running the action again changes nothing, since setIcon() keeps the icon already entered for the
// type.
void CUICSewStitchSnapshot::CActionSetPatternTypeIcon::execute(float)
{
    m_icons->setIcon(m_type, m_provider.get());
}

// The snapshot

CUICSewStitchSnapshot::CUICSewStitchSnapshot() : m_drawer(new CDrawer(this)) {}

CUICSewStitchSnapshot::~CUICSewStitchSnapshot()
{
    detachProviders();
}

// Widgets may hold references to these providers beyond the snapshot's life, so they are
// disconnected rather than deleted. The extent text is made on demand and may not exist.
void CUICSewStitchSnapshot::detachProviders()
{
    if (!m_drawer.isNull()) m_drawer->detach();
    if (!m_extentText.isNull()) m_extentText->detach();
}

// One list serves all snapshots. It is built on first use, and actions may keep its address
// because a static local lasts until the program ends.
CUICSewStitchSnapshot::CPatternTypeIcons& CUICSewStitchSnapshot::patternTypeIcons()
{
    static CPatternTypeIcons icons;
    return icons;
}

UICI::IUIAction* CUICSewStitchSnapshot::createSetPatternTypeIconAction(std::int32_t patternType, UIF::IUIFBitmapProvider* provider)
{
    return new CActionSetPatternTypeIcon(&patternTypeIcons(), patternType, provider);
}

// The lower limit is applied on reading, not on storing: setStitchWidth() keeps a smaller positive
// value, but drawing sees kMinStitchWidth.
std::int32_t CUICSewStitchSnapshot::getStitchWidth()
{
    return std::max(snapshotStitchWidth, kMinStitchWidth);
}

// The result tells whether the stored width changed, so a caller can skip a redraw when it is
// false.
bool CUICSewStitchSnapshot::setStitchWidth(std::int32_t micrometres)
{
    QEL_ASSERT(micrometres > 0);
    if (micrometres == snapshotStitchWidth) return false;
    snapshotStitchWidth = micrometres;
    return true;
}

CUICSewStitchSnapshot::CTextProviderExtent* CUICSewStitchSnapshot::getExtentText()
{
    if (m_extentText.isNull()) m_extentText = new CTextProviderExtent(this);
    return m_extentText.get();
}

void CUICSewStitchSnapshot::setCallback(ISewStitchSnapshotCB* observer, bool registered)
{
    if (!observer) return;
    if (registered) {
        // An observer registered twice is entered once, so a single deregistration is enough to
        // remove it.
        if (std::find(m_callbacks.begin(), m_callbacks.end(), observer) == m_callbacks.end()) m_callbacks.push_back(observer);
    } else {
        std::erase(m_callbacks, observer);
    }
}

// Draws nothing at this level; draw() and makeThumbnail() call it after the mapping is ready and
// before finishDrawing() treats the edges.
void CUICSewStitchSnapshot::drawStitches(const CStitchMapping&, UIF::CUIFWidget*, bool) {}

void CUICSewStitchSnapshot::drawOnView(UIF::CUIFWidget*, CUICSewStitchView*) {}

PegBitmap* CUICSewStitchSnapshot::drawingTarget()
{
    return s_target;
}

// Picks one of three mappings: a rotated fit, a fit of the whole extent, or a fixed scale at which
// the stitch width fills the area. Both extent and stitch width are in micrometres, and the area
// is the client rectangle less a margin that depends on the style.
void CUICSewStitchSnapshot::computeMapping(UIF::CUIFWidget* widget, CStitchMapping& mapping)
{
    const std::uint16_t style = widget->Style();
    const bool balanced = style & STYLE_BALANCE_PREVIEW;
    const bool singlePass = style & STYLE_SINGLE_PASS;
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    getExtent(minX, maxX, minY, maxY, balanced, singlePass);
    const std::int32_t width = getStitchWidth();
    const bool turned = style & (STYLE_ROTATED_FIT | STYLE_ROTATED);
    const int margin = turned ? 2 : (style & STYLE_WIDE_MARGIN) ? 8 : 5;
    const PegRect area = widget->mClient.Shrunk(margin);
    const bool keepAspect = true;
    if (mayRotate() && turned) {
        mapping.fitRotated(minX, minY, maxX, maxY, area.wLeft, area.wTop, area.wRight, area.wBottom, style & STYLE_ROTATED_FIT);
    } else if ((style & STYLE_SINGLE_PASS) ||
               ((minX < -(width + 600) / 2 || maxX > (width + 600) / 2) && !(style & STYLE_SEWING_VIEW))) {
        // Used for a single pass, and outside the sewing view for a pattern reaching more than 300
        // micrometres past half the stitch width. With a width of 9000 that limit is 4800 on
        // either side.
        mapping.fit(minX, minY, maxX, maxY, area.wLeft, area.wTop, area.wRight, area.wBottom, keepAspect);
        std::int32_t s = mapping.getSrcScaleX();
        // Leaves about a fifth more room, then rounds down to a coarse step so that slightly
        // different patterns share a scale. Fitted scales of 10000 and 11000 become 12000 and
        // 13200, the step is 2000 for both, and both end at 12000. Below a step of 1000 the
        // divisor is 1 and nothing is rounded.
        s = s + s / 5;
        const std::int32_t g = std::max(1, (s / 5) / 1000 * 1000);
        s = s / g * g;
        if (s > 0) {
            mapping.setSrcScaleX(s);
            mapping.setSrcScaleY(s);
        }
    } else {
        mapping.setDstScaleX(area.Width());
        // The width is used for the vertical scale too, which keeps both axes at the same ratio;
        // the height only decides how much of the length is visible.
        mapping.setDstScaleY(area.Width());
        mapping.setSrcScaleX(width);
        mapping.setSrcScaleY(width);
        mapping.setDstCenterX((area.wLeft + area.wRight) / 2);
        mapping.setSrcCenterX(0);
        const bool reverse = lastBool(kReversePar).value_or(false);
        // Forward sewing pins the smallest y to the top edge, reverse sewing the largest y to the
        // bottom edge, so the overflow falls on the opposite side.
        mapping.setDstCenterY(reverse ? area.wBottom : area.wTop);
        mapping.setSrcCenterY(reverse ? maxY : minY);
        if (style & STYLE_FIT_LENGTH) {
            const auto outside = [&](std::int32_t y) {
                std::int32_t px = 0, py = y;
                mapping.toScreen(px, py);
                return reverse ? py < area.wTop : py > area.wBottom;
            };
            if (outside(reverse ? minY : maxY)) {
                // If the far end does not fit, the single-pass extent is tried against the
                // unchanged scale first. Only when that is still too long is the picture shrunk to
                // fit.
                getExtent(minX, maxX, minY, maxY, false, true);
                if (outside(reverse ? minY : maxY)) {
                    mapping.fit(minX, minY, maxX, maxY, area.wLeft, area.wTop, area.wRight, area.wBottom, true);
                }
            }
        }
    }
    // Comes last because it overrides the vertical anchor of whichever branch ran, including the
    // reverse one.
    if (style & STYLE_REPEAT_PREVIEW) {
        mapping.setDstCenterY(area.wTop);
        mapping.setSrcCenterY(minY);
    }
}

void CUICSewStitchSnapshot::draw(UIF::CUIFWidget* widget)
{
    const std::uint16_t style = widget->Style();
    if ((style & STYLE_NO_STITCHES) && !(style & STYLE_FORBIDDEN_RANGE)) return;
    bool range = false;
    // Rotated and single-pass pictures never show the range. In the sewing view a style flag
    // decides; elsewhere it shows when the stitches have no sideway motion.
    if (!(style & (STYLE_ROTATED_FIT | STYLE_ROTATED | STYLE_SINGLE_PASS))) {
        range = (style & STYLE_SEWING_VIEW) ? (style & STYLE_FORBIDDEN_RANGE) != 0 : !hasSidewayMotion();
    }
    CStitchMapping mapping;
    computeMapping(widget, mapping);
    // The range is painted first so that grid and stitches lie on top. With STYLE_NO_STITCHES it
    // is the only thing drawn.
    if (range) drawForbiddenRange(widget, mapping);
    if (style & STYLE_NO_STITCHES) return;
    if (style & STYLE_GRID) drawGrid(widget, mapping, PegRGB(180, 180, 180));
    drawStitches(mapping, widget, style & STYLE_SINGLE_PASS);
    finishDrawing(widget, false);
}

// Reads the allowed positions as pairs of left and right limits in millimetres and fills what lies
// between and outside them. With {-4, -1, 1, 4} the fills run from the left edge to -4, from -1 to
// 1, and from 4 to the right edge.
void CUICSewStitchSnapshot::drawForbiddenRange(UIF::CUIFWidget* widget, const CStitchMapping& mapping)
{
    const PegRect client = widget->mClient;
    const PegRect range(client.wLeft + 5, client.wTop, client.wRight - 5, client.wBottom);
    const std::optional<std::vector<double>> allowed = lastReals(kPenetrationRangePar);
    if (!allowed || allowed->empty()) return;
    const std::vector<double>& values = *allowed;
    bool iconSet = false;
    PegPoint icon;
    if (values.size() == 2) {
        const std::int64_t across = static_cast<std::int64_t>((values[1] - values[0]) * 1000.0);
        const std::optional<std::vector<double>> bar = lastReals(kNeedleBarRangePar);
        const bool emptyBar = bar && bar->empty();
        // A single interval at least as wide as the stitch width forbids nothing: {-4.5, 4.5}
        // spans 9000 and ends here for a width of 9000. A needle bar range that is present but
        // empty prevents this exit and puts the icon in the corner; a missing one does not.
        if (across >= getStitchWidth() && !emptyBar) return;
        if (emptyBar) {
            icon = PegPoint{range.wLeft, range.wTop};
            iconSet = true;
        }
    }
    const COLORVAL fill = colourOf(forbiddenRangeColor);
    const PegColor brush(fill, fill, CF_FILL);
    const auto fillFrom = [&](std::int32_t left, std::int32_t right) {
        widget->Rectangle(PegRect(left, range.wTop, right, range.wBottom), brush, 1);
        // Only the first filled strip places the icon, and not even that if the corner was already
        // chosen.
        if (!iconSet) {
            icon = PegPoint{std::int16_t(left), range.wTop};
            iconSet = true;
        }
    };
    const auto pixelOf = [&](double mm) {
        std::int32_t x = PARI::CVariant::truncateToLong(mm * 1000.0), y = 0;
        mapping.toScreen(x, y);
        return x;
    };
    std::int32_t previous = range.wLeft;
    // The limits are expected in ascending order, since previous is the right end of the last
    // allowed interval and a strip is filled only when the next one starts beyond it. An odd last
    // value has no partner and is ignored.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        const std::int32_t a = pixelOf(values[i]);
        if (a > previous) fillFrom(previous, a);
        previous = pixelOf(values[i + 1]);
    }
    if (previous < range.wRight) fillFrom(previous, range.wRight);
    if (!iconSet || (widget->Style() & STYLE_NO_STITCHES)) return;
    UIF::CUIFLoadableBitmapProvider* provider = forbiddenRangeIcon();
    provider->setTransparentColor(255, 255, 255);
    if (PegBitmap* bitmap = provider->getBitmap()) {
        UIF::IUIFBitmapProvider::CPin pin(bitmap);
        widget->Bitmap(PegPoint{std::int16_t(icon.x + 2), std::int16_t(icon.y + 2)}, bitmap);
    }
}

// Lines lie 10000 micrometres, or 10 mm, apart and are counted from the stitch origin, so the grid
// moves with the pattern rather than the widget. The four loops walk outwards from the origin,
// right, left, up and down, and the starting values -1 and 1 avoid drawing the zero lines twice.
void CUICSewStitchSnapshot::drawGrid(UIF::CUIFWidget* widget, const CStitchMapping& mapping, COLORVAL colour)
{
    const PegRect c = widget->mClient;
    const auto mapX = [&](std::int32_t k) {
        std::int32_t x = k * 10000, y = 0;
        mapping.toScreen(x, y);
        return x;
    };
    const auto mapY = [&](std::int32_t k) {
        std::int32_t x = 0, y = k * 10000;
        mapping.toScreen(x, y);
        return y;
    };
    for (std::int32_t k = 0, x = mapX(0); x < c.wRight && k < kMaxGridLines; x = mapX(++k)) {
        widget->Line(x, c.wTop, x, c.wBottom, colour, 1);
    }
    for (std::int32_t k = -1, x = mapX(-1); x > c.wLeft && -k < kMaxGridLines; x = mapX(--k)) {
        widget->Line(x, c.wTop, x, c.wBottom, colour, 1);
    }
    for (std::int32_t k = 0, y = mapY(0); y > c.wTop && -k < kMaxGridLines; y = mapY(--k)) {
        widget->Line(c.wLeft, y, c.wRight, y, colour, 1);
    }
    for (std::int32_t k = 1, y = mapY(1); y < c.wBottom && k < kMaxGridLines; y = mapY(++k)) {
        widget->Line(c.wLeft, y, c.wRight, y, colour, 1);
    }
}

// Must run after the stitches, because it works on the pixels already drawn. The sewing view gets
// an outline, other widgets get shaded edges.
void CUICSewStitchSnapshot::finishDrawing(UIF::CUIFWidget* widget, bool emphasised)
{
    // The mask removes the top byte, leaving the plain colour; the outline calls then put their
    // own value into that byte.
    const COLORVAL background = colourOf(snapshotBackgroundColor) & PegRGBMask;
    const auto run = [&](UIF::CUIFBitmapDrawer& drawer) {
        if (widget->Style() & STYLE_SEWING_VIEW) {
            drawer.outline(background, background | (COLORVAL(180) << 24), COLORVAL(emphasised ? 230 : 160) << 24);
        } else {
            drawer.shadeEdges(background, PegRGB(0, 0, 255), PegRGB(255, 255, 255), PegRGB(0, 221, 0), PegRGB(240, 240, 240),
                              PegRGB(160, 160, 160));
        }
    };
    PegRect area = widget->mClient;
    if (!(widget->Style() & STYLE_SEWING_VIEW)) {
        UIF::CUIFVisualAspect* aspect = widget->findAspect(widget->getStateIndex());
        // Pulls the area in by 3 pixels so that the widget's frame is not treated as part of the
        // picture.
        if (aspect && aspect->frameStyle() != 1) area = area.Shrunk(3);
    }
    if (area.Width() > UIF::CUIFBitmapDrawer::kMaxSide || area.Height() > UIF::CUIFBitmapDrawer::kMaxSide) return;
    if (s_target) {
        UIF::CUIFBitmapDrawer drawer(s_target);
        run(drawer);
    } else if (PegScreen* screen = PegThing::Screen()) {
        // Clipping applies to the screen only; a thumbnail is processed as a whole bitmap.
        area &= widget->mClip;
        if (area.IsEmpty()) return;
        UIF::CUIFBitmapDrawer drawer(screen, area);
        run(drawer);
    }
}

void CUICSewStitchSnapshot::drawThroughView(UIF::CUIFWidget* widget, CUICSewStitchView* view)
{
    if (widget->Style() & STYLE_NO_STITCHES) return;
    // Has to come before getMapping() is read, as the grid below uses the mapping prepared here.
    view->prepareMapping(widget, this);
    if (view->gridColor.isSet()) drawGrid(widget, view->getMapping(), colourOf(view->gridColor));
    const bool manual = lastNumber(kManualPar).value_or(0.0) != 0.0;
    const bool tapering = lastNumber(kTaperingPar).value_or(0.0) != 0.0;
    bool borrowed = false;
    // In manual or tapering mode with no segment selected, the current segment is lent to the view
    // for this one drawing. The selection returns to -1 right after drawOnView(), so the view's
    // own state does not change.
    if (view->selectedSegment == -1 && (manual || tapering)) {
        if (const std::optional<double> segment = lastNumber(kSegmentIndexPar)) {
            view->selectedSegment = static_cast<std::int32_t>(*segment);
            borrowed = true;
        }
    }
    drawOnView(widget, view);
    if (borrowed) view->selectedSegment = -1;
    // While a transition runs the picture is left without an outline.
    if (view->isTransitionRunning()) return;
    const COLORVAL black = COLORVAL(180) << 24;
    PegRect area = widget->mClient & widget->mClip;
    if (area.IsEmpty() || area.Width() > UIF::CUIFBitmapDrawer::kMaxSide || area.Height() > UIF::CUIFBitmapDrawer::kMaxSide) return;
    PegScreen* screen = PegThing::Screen();
    if (!screen && !s_target) return;
    const auto outlined = [&](const UIF::CUIFColor& colour) {
        const COLORVAL key = colourOf(colour) & PegRGBMask;
        // A thumbnail's bitmap while one is drawn, else the screen.
        std::unique_ptr<UIF::CUIFBitmapDrawer> drawer(s_target ? new UIF::CUIFBitmapDrawer(s_target)
                                                               : new UIF::CUIFBitmapDrawer(screen, area));
        drawer->outline(key, key | (COLORVAL(180) << 24), black);
    };
    // Mode 1 outlines against the background colour and mode 2 against the highlight colour if one
    // is set; other modes add nothing.
    if (view->frameMode == 1) {
        outlined(view->backgroundColor);
    } else if (view->frameMode == 2 && view->highlightColor.isSet()) {
        outlined(view->highlightColor);
    }
}

// Renders into a bitmap of its own and returns it as a parameter holding a BMP stream, or a null
// pointer if the size, the bitmap or the stream is unusable. With texts set, thumbnailTexts()
// supplies up to three labels.
MMU::CRcPtr<PARI::CParameter> CUICSewStitchSnapshot::makeThumbnail(std::int32_t width, std::int32_t height,
                                                                   const CStitchMapping& mapping, std::uint16_t style,
                                                                   bool texts)
{
    if (width <= 0 || height <= 0 || width > UIF::CUIFBitmapDrawer::kMaxSide || height > UIF::CUIFBitmapDrawer::kMaxSide) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUICSewStitchSnapshot: no thumbnail of ",
                  width, " x ", height);
        return {};
    }
    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(std::uint16_t(width), std::uint16_t(height), 32);
    if (!bitmap) return {};
    bitmap->uFlags |= BMF_HAS_TRANS;
    bitmap->dTransColor = PegRGB(255, 255, 255);
    // Grey serves as the working background while drawing and is swapped for white, the
    // transparent colour, once the stitches are finished.
    std::fill(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(width) * height, PegRGB(150, 150, 150));
    auto* panel = new UIF::CUIFPanel(0, 0, width, height, 0, style);
    panel->setStep(-1.0f);
    // The panel has no parent to give it a clip rectangle, so it gets its full area; otherwise the
    // clipped drawing steps would have nothing to work on.
    panel->mClip = panel->mReal;
    PegScreen* screen = PegThing::Screen();
    // The old target is kept and put back after drawing, so the redirection ends with this call.
    PegBitmap* previous = s_target;
    s_target = bitmap;
    if (screen) screen->BeginDraw(panel, bitmap);
    const COLORVAL grey = PegRGB(150, 150, 150);
    panel->Rectangle(panel->mReal, PegColor(grey, grey, CF_FILL), 1);
    // When this view is registered it prepares its own mapping, and the one passed in is not used.
    if (!texts && (CUICSewStitchView::find("SaveCombiView") != nullptr)) {
        drawThroughView(panel, CUICSewStitchView::find("SaveCombiView"));
    } else {
        drawStitches(mapping, panel, true);
        finishDrawing(panel, true);
    }
    {
        UIF::CUIFBitmapDrawer drawer(bitmap);
        drawer.replaceColor(grey, PegRGB(255, 255, 255));
    }
    if (texts) {
        const CThumbnailTexts t = thumbnailTexts();
        const char* widthText = t.width.c_str();
        const char* lengthText = t.length.c_str();
        const char* modeText = t.mode.empty() ? nullptr : t.mode.c_str();
        const int modeFont = t.modeFont;
        const PegFont* font = UIF::IUIFFontProvider::getFont(1);
        const PegFont* mode = UIF::IUIFFontProvider::getFont(modeFont);
        // Slightly off white, because pure white is the transparent colour and the letters would
        // vanish. The texts also follow the grey replacement, so that step does not touch them.
        const COLORVAL ink = PegRGB(250, 250, 250);
        const PegColor colour(ink, ink, CF_NONE);
        // Places the texts to the right of the stitches. For a width of 120 they start at 60,
        // while createThumbnail() fits the stitches up to 46.
        const int x = width * 5 / 12 + 10;
        const int h = font ? font->uHeight : 0;
        const auto text = [&](int y, const char* t, const PegFont* f) {
            if (f && t && *t) panel->DrawText(PegPoint{std::int16_t(x), std::int16_t(y)}, t, colour, f);
        };
        // With a mode text the three labels take top, middle and bottom; without one, width and
        // length are each centred in their own half.
        if (modeText) {
            text(2, widthText, font);
            text((height - (mode ? mode->uHeight : 0)) / 2, modeText, mode);
            text(height - h, lengthText, font);
        } else {
            text((height / 2 - h) / 2 + 1, widthText, font);
            text(height / 2 + (height / 2 - h) / 2 - 1, lengthText, font);
        }
    }
    if (screen) screen->EndDraw(bitmap);
    s_target = previous;
    delete panel;
    std::int32_t length = 0;
    std::unique_ptr<std::uint8_t[]> stream = UIF::CUIFStreamedBitmapProvider::toBmpStream(bitmap, length);
    // Freed before the checks below, so the failure exit releases the bitmap too; the stream is a
    // separate buffer by now.
    PegBitmapPool::DestroyBitmap(bitmap);
    // The byte array takes a 16-bit length, so a longer stream is refused instead of being cut.
    if (!stream || length <= 0 || length > 0xFFFF) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CUICSewStitchSnapshot: the thumbnail does not fit a byte array");
        return {};
    }
    BTI::CByteArray bytes(static_cast<std::uint16_t>(length));
    std::memcpy(bytes.getData(), stream.get(), std::size_t(length));
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kThumbnailParameter, new PARI::CVariant(bytes)));
}

// A missing parameter leaves its text empty, and makeThumbnail() skips empty texts. Later steps
// may overwrite earlier ones, so their order matters.
CUICSewStitchSnapshot::CThumbnailTexts CUICSewStitchSnapshot::thumbnailTexts()
{
    CThumbnailTexts t;
    char text[32] = "";
    if (const std::optional<double> overall = lastNumber(kOverallWidthPar)) {
        formatTenths(*overall, text, sizeof text);
        t.width = text;
    }
    // A missing value counts as 0, which shows the overall length.
    const std::int32_t showType = static_cast<std::int32_t>(lastNumber(kShowLengthTypePar).value_or(0.0));
    if (showType == 0 || showType == 2) {
        if (const std::optional<double> length = lastNumber(kOverallLengthPar)) {
            formatTenths(*length, text, sizeof text);
            t.length = text;
        }
    }
    // Manual mode takes precedence: the length control is not even read then.
    if (lastBool(kManualPar).value_or(false)) {
        t.mode = "man";
    } else if (const std::optional<double> control = lastNumber(kLengthControlPar)) {
        const std::int32_t mode = static_cast<std::int32_t>(*control);
        if (mode == 1 || mode == 5) {
            t.mode = "auto";
            if (const std::optional<double> space = lastNumber(kCuttingSpacePar)) {
                std::int64_t n = static_cast<std::int64_t>(float(*space) * 100.0f);
                // Rounds hundredths to the nearest half: 3.3 becomes 330, then 355 / 50 = 7, so
                // 350 and "3.5", while 3.2 ends as "3.0". The result replaces the overall length,
                // even where the length type had left it out.
                n = (n + 25) / 50 * 50;
                formatTenths(double(n) / 100.0, text, sizeof text);
                t.length = text;
            }
        } else if (mode == 2 || mode == 3) {
            t.mode = "auto123";
            t.modeFont = 0;
        }
    }
    return t;
}

// The stitches are fitted into roughly the left third, leaving the rest for the texts.
MMU::CRcPtr<PARI::CParameter> CUICSewStitchSnapshot::createThumbnail(std::int32_t width, std::int32_t height)
{
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    getExtent(minX, maxX, minY, maxY, false, true);
    CStitchMapping mapping;
    mapping.fit(minX, minY, maxX, maxY, 5, 2, width / 3 + 6, height - 4, true);
    return makeThumbnail(width, height, mapping, STYLE_SEWING_VIEW | STYLE_SINGLE_PASS, true);
}

// Without texts the picture gets the whole area except a one-pixel border. keepAspect matters only
// when rotated; the upright fit passes true regardless.
MMU::CRcPtr<PARI::CParameter> CUICSewStitchSnapshot::createCombinationThumbnail(std::int32_t width, std::int32_t height,
                                                                                bool rotated, bool keepAspect)
{
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    getExtent(minX, maxX, minY, maxY, false, true);
    CStitchMapping mapping;
    if (rotated) {
        mapping.fitRotated(minX, minY, maxX, maxY, 1, 1, width - 2, height - 2, keepAspect);
    } else {
        mapping.fit(minX, minY, maxX, maxY, 1, 1, width - 2, height - 2, true);
    }
    // The style decides the edge treatment in finishDrawing(): an outline for the kmtLayout case,
    // shaded edges otherwise.
    return makeThumbnail(width, height, mapping, CUICSewControl::kmtLayout ? STYLE_SEWING_VIEW : 0, false);
}

}  // namespace UICSew
