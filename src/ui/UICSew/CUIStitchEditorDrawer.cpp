// The editor's drawing: recentring and anchoring the view, the width band, the millimetre
// grid, the stitches of each repetition, the marks and the return line.
#include "ui/UICSew/CUIStitchEditorDrawer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewStitchView.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSew {

namespace {

// Paints the chain of stitch points through the mapping of the view found by the widget's style
// name. drawEmpty finds the view and calls draw, which lets placeView settle the mapping first,
// since the later steps convert through it. Band, grid and stitches follow in that order, so the
// stitches lie on top. Positions are saturated to 32 bits and then clamped, cut or tested against
// the widget, because the kit's coordinates are narrower.
constexpr const char* kEditorMainView = "EditorView";
// Lines and dots of one grid direction at most; a dense grid on any display needs far fewer.
constexpr std::int32_t kEditorMaxGridSteps = 4000;
// Lines are cut to the widget widened by this much, so that the kit's 16-bit rectangles and
// its line walk never see far-away pixels.
constexpr std::int32_t kEditorLineMargin = 256;

std::int32_t editorClamp(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

struct CEditorPixel {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

CEditorPixel editorToScreen(const CStitchMapping& mapping, std::int64_t x, std::int64_t y)
{
    // Saturated before the conversion, so that a pattern shifted by many repetitions stays far
    // away instead of wrapping round to a visible place.
    CEditorPixel p{editorClamp(x), editorClamp(y)};
    mapping.toScreen(p.x, p.y);
    return p;
}

bool editorInside(const PegRect& r, const CEditorPixel& p)
{
    return p.x >= r.wLeft && p.x <= r.wRight && p.y >= r.wTop && p.y <= r.wBottom;
}

// Cuts the line to the box (Liang-Barsky); false when nothing of it lies inside.
bool editorClipLine(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom)
{
    // t0 and t1 bound the part of the line still inside, as fractions of its length. A negative p
    // means the line enters over that edge and may raise t0; a positive one means it leaves and
    // may lower t1. For x from -100 to 300 in a box from 0 to 200 they become 0.25 and 0.75, which
    // gives x 0 and 200.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Saved because x0 and y0 are overwritten before the end point is worked out from the old
    // start.
    const double sx = x0, sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

void editorLine(UIF::CUIFWidget* widget, const PegRect& area, CEditorPixel a, CEditorPixel b, COLORVAL colour, int width)
{
    const std::int32_t left = area.wLeft - kEditorLineMargin, right = area.wRight + kEditorLineMargin;
    const std::int32_t top = area.wTop - kEditorLineMargin, bottom = area.wBottom + kEditorLineMargin;
    const auto near = [&](const CEditorPixel& p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
    // Lines with both ends in the widened box are drawn unchanged. Others are cut 256 pixels
    // beyond the widget, so the shortened ends stay out of sight.
    if (!near(a) || !near(b)) {
        double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        if (!editorClipLine(x0, y0, x1, y1, left, top, right, bottom)) return;
        a = CEditorPixel{std::int32_t(x0), std::int32_t(y0)};
        b = CEditorPixel{std::int32_t(x1), std::int32_t(y1)};
    }
    widget->Line(a.x, a.y, b.x, b.y, colour, width);
}

void editorDot(UIF::CUIFWidget* widget, const PegRect& area, const CEditorPixel& p, std::int32_t radius, COLORVAL colour)
{
    // The negative amount grows the rectangle, so a dot whose centre lies just outside the widget
    // still shows its rim.
    if (!editorInside(area.Shrunk(-radius - 1), p)) return;
    widget->Ellipse(PegRect(p.x - radius, p.y - radius, p.x + radius, p.y + radius), PegColor(colour, colour, CF_FILL), 1);
}

UIF::CUIFLoadableBitmapProvider* editorMarker()
{
    // Built at the first use and shared from then on. The extra reference is not given back here,
    // which keeps the provider alive between paintings.
    static UIF::CUIFLoadableBitmapProvider* const marker = [] {
        UIF::CUIFLoadableBitmapProvider* made = UIF::CUIFLoadableBitmapProvider::getOrCreate("sew_penetration_marker");
        made->addRef();
        made->setTransparentColor(255, 255, 255);
        return made;
    }();
    return marker;
}

void editorDrawMarker(UIF::CUIFWidget* widget, const PegRect& area, const CEditorPixel& p)
{
    PegBitmap* bitmap = editorMarker()->getBitmap();
    // Grown by the bitmap's width plus height, so a marker that is partly visible is still drawn.
    // Passing this test also keeps p near the widget before the narrowing to 16 bits below.
    if (bitmap == nullptr || !editorInside(area.Shrunk(-std::int32_t(bitmap->wWidth) - bitmap->wHeight), p)) return;
    UIF::IUIFBitmapProvider::CPin pin(bitmap);
    widget->Bitmap(PegPoint{std::int16_t(p.x - bitmap->wWidth / 2), std::int16_t(p.y - bitmap->wHeight / 2)}, bitmap);
}

// Whole multiples of the step, truncated towards zero.
std::int64_t editorTruncated(std::int64_t v, std::int64_t step)
{
    return v / step * step;
}

}  // namespace

void CUIStitchEditor::CDrawer::drawEmpty(PegThing* thing)
{
    auto* widget = dynamic_cast<UIF::CUIFWidget*>(thing);
    if (widget == nullptr || m_editor == nullptr) return;
    if (CUICSewStitchView* view = CUICSewStitchView::find(widget->getStyleName())) m_editor->draw(widget, *view);
}

void CUIStitchEditor::placeView(UIF::CUIFWidget* widget, CUICSewStitchView& view)
{
    CStitchMapping& mapping = view.getMapping();
    const PegRect area = widget->mClient;
    const bool mainView = view.getName() == kEditorMainView;
    // Scrolls no farther than needed: a target outside the inner box is brought to its nearest
    // edge, and one inside moves nothing. With the widget's right edge at 400 the inner edge is
    // 385, so a target at 450 shifts the centre by -65.
    if (mainView && m_recentreRequested) {
        const CStitchPoint* target = isPlaying() ? m_playPoint : m_current;
        if (target != nullptr) {
            const CEditorPixel s = editorToScreen(mapping, target->x, target->y);
            const std::int32_t innerLeft = area.wLeft + 15, innerRight = area.wRight - 15;
            const std::int32_t innerTop = area.wTop + 30, innerBottom = area.wBottom - 30;
            std::int64_t cx = mapping.getDstCenterX(), cy = mapping.getDstCenterY();
            if (s.x > innerRight) cx -= std::int64_t(s.x) - innerRight;
            else if (s.x < innerLeft) cx += std::int64_t(innerLeft) - s.x;
            if (s.y > innerBottom) cy -= std::int64_t(s.y) - innerBottom;
            else if (s.y < innerTop) cy += std::int64_t(innerTop) - s.y;
            mapping.setDstCenterX(editorClamp(cx));
            mapping.setDstCenterY(editorClamp(cy));
        } else {
            mapping.setDstCenterX((area.wLeft + area.wRight) / 2);
            mapping.setSrcCenterX(0);
            mapping.setDstCenterY(area.wTop);
            mapping.setSrcCenterY(0);
        }
        // Cleared by the main view only, so that a preview painted earlier does not use up the
        // request.
        m_recentreRequested = false;
    }
    if (!mainView) {
        // A preview shows the pattern from its first row down.
        if (m_head != nullptr) {
            std::int32_t minY = m_head->y;
            for (const CStitchPoint* p = m_head; p != nullptr; p = p->next) minY = std::min(minY, p->y);
            mapping.setDstCenterY(area.wTop);
            mapping.setSrcCenterY(minY);
        }
        return;
    }
    // The main view keeps what lies at its centre there.
    const std::int32_t cx = (area.wLeft + area.wRight) / 2, cy = (area.wTop + area.wBottom) / 2;
    std::int32_t mx = cx, my = cy;
    // Has to run before the centres are set, since it asks the old mapping which model point lies
    // at the widget's middle. Tying that point to the middle leaves the picture in place; with a
    // width lock, x 0 goes there instead.
    mapping.toModel(mx, my);
    mapping.setDstCenterX(cx);
    mapping.setDstCenterY(cy);
    mapping.setSrcCenterX(m_widthLock->getValue() > 0 ? 0 : mx);
    mapping.setSrcCenterY(my);
}

void CUIStitchEditor::draw(UIF::CUIFWidget* widget, CUICSewStitchView& view)
{
    placeView(widget, view);
    const CStitchMapping& mapping = view.getMapping();
    const PegRect area = widget->mClient;
    const COLORVAL band = view.bandColor.getValue();
    // Dense: a millimetre is more than 10 pixels wide.
    const bool dense = std::abs(std::int64_t(editorToScreen(mapping, kGrid, 0).x) - editorToScreen(mapping, 0, 0).x) > 10;

    const std::int32_t half = halfLockedWidth();
    if (view.bandColor.isSet() && half > 0) {
        // Clamping keeps the rectangle within the widget at a large scale; min and max below put
        // the edges in order should the mapping swap the sides.
        const std::int32_t a = std::clamp(editorToScreen(mapping, -half, 0).x, std::int32_t(area.wLeft), std::int32_t(area.wRight));
        const std::int32_t b = std::clamp(editorToScreen(mapping, half, 0).x, std::int32_t(area.wLeft), std::int32_t(area.wRight));
        widget->Rectangle(PegRect(std::min(a, b), area.wTop, std::max(a, b), area.wBottom), PegColor(band, band, CF_FILL), 0);
    }
    if (view.bandColor.isSet() && dense) drawGrid(widget, mapping, band);
    drawStitches(widget, view, dense);
}

// With m_gridOn off it draws full lines in both directions; with it on, the axis at x 0 and a dot
// at each crossing. kEditorMaxGridSteps bounds the loops even if a step hardly advances on the
// screen.
void CUIStitchEditor::drawGrid(UIF::CUIFWidget* widget, const CStitchMapping& mapping, COLORVAL colour)
{
    const PegRect area = widget->mClient;
    const auto column = [&](std::int64_t x) { return editorToScreen(mapping, x, 0).x; };
    const auto row = [&](std::int64_t y) { return editorToScreen(mapping, 0, y).y; };
    std::int32_t topLeftX = area.wLeft, topLeftY = area.wTop;
    mapping.toModel(topLeftX, topLeftY);
    if (!m_gridOn) {
        // Only lines on the widget: the kit's rectangles are 16 bits wide.
        const auto vertical = [&](std::int32_t x) {
            if (x >= area.wLeft && x <= area.wRight) widget->Line(x, area.wTop, x, area.wBottom, colour, 1);
        };
        // From the first line on the widget: x 0 may lie far away.
        std::int32_t rightX = area.wRight, rightY = area.wBottom;
        mapping.toModel(rightX, rightY);
        // Counts from the left edge: 5300 gives 5, the line at 5000, which lies just outside and
        // is passed over by vertical. A left edge below 0 starts the count at 0.
        const std::int64_t firstRight = std::max<std::int64_t>(0, topLeftX / kGrid);
        for (std::int64_t k = firstRight; k < firstRight + kEditorMaxGridSteps; ++k) {
            const std::int32_t x = column(k * kGrid);
            if (x >= area.wRight) break;
            vertical(x);
        }
        const std::int64_t firstLeft = std::max<std::int64_t>(0, -std::int64_t(rightX) / kGrid);
        for (std::int64_t k = firstLeft; k < firstLeft + kEditorMaxGridSteps; ++k) {
            const std::int32_t x = column(-k * kGrid);
            if (x <= area.wLeft) break;
            vertical(x);
        }
        // One step comes off before truncating, so the first row lies before the top on both sides
        // of 0: 1500 gives 0 and -1500 gives -2000.
        const std::int64_t first = editorTruncated(std::int64_t(topLeftY) - 1000, 1000);
        std::int32_t k = 0;
        // Each row is converted afresh from first instead of adding pixels, so rounding errors do
        // not pile up.
        for (std::int32_t y = row(first); y < area.wBottom && k < kEditorMaxGridSteps; y = row(first + std::int64_t(++k) * 1000)) {
            if (y >= area.wTop) widget->Line(area.wLeft, y, area.wRight, y, colour, 1);
        }
        return;
    }
    const std::int32_t axis = column(0);
    if (axis >= area.wLeft && axis <= area.wRight) widget->Line(axis, area.wTop, axis, area.wBottom, colour, 1);
    const std::int64_t firstX = editorTruncated(std::int64_t(topLeftX) - kGrid, kGrid);
    const std::int64_t firstY = editorTruncated(std::int64_t(topLeftY) - 1000, 1000);
    const PegColor dot(colour, colour, CF_FILL);
    for (std::int32_t j = 0; j < kEditorMaxGridSteps; ++j) {
        const std::int32_t y = row(firstY + std::int64_t(j) * 1000);
        if (y > area.wBottom + 1) break;
        for (std::int32_t i = 0; i < kEditorMaxGridSteps; ++i) {
            const std::int32_t x = column(firstX + std::int64_t(i) * kGrid);
            if (x > area.wRight + 1) break;
            if (x < area.wLeft - 1 || y < area.wTop - 1) continue;
            widget->Rectangle(PegRect(x - 1, y - 1, x + 1, y + 1), dot, 0);
        }
    }
}

void CUIStitchEditor::drawStitches(UIF::CUIFWidget* widget, CUICSewStitchView& view, bool dense)
{
    if (m_head == nullptr) return;
    const CStitchMapping& mapping = view.getMapping();
    const PegRect area = widget->mClient;
    const bool marks = view.marker;
    const bool dots = marks && dense;
    const COLORVAL stitch = view.lineColor.getValue();
    const COLORVAL highlight = view.highlightColor.getValue();
    const std::int32_t repetitions = std::max<std::int32_t>(view.repetitions, 1);
    // The height of the pattern is the shift per repetition, so each begins on the row where the
    // one before ended: rows 0 to 8000 put the third at 16000.
    const std::int64_t span = std::int64_t(m_head->last()->y) - m_head->y;
    for (std::int32_t k = 0; k < repetitions; ++k) {
        const std::int64_t shift = span * k;
        const auto pixelOf = [&](const CStitchPoint* p) { return editorToScreen(mapping, p->x, p->y + shift); };
        const CEditorPixel first = pixelOf(m_head);
        CEditorPixel previous = first, lastDrawn = first;
        // The ends of the selected range passed so far.
        int passed = 0;
        for (const CStitchPoint* p = m_head; p != nullptr; p = p->next) {
            const CEditorPixel at = pixelOf(p);
            // Read before passed is raised, so the stitch to the first end is left out and the one
            // to the second counts. With the ends at points 2 and 4, in either order, these are
            // the stitches to 3 and 4. If both ends are one point, passed jumps to 2 and no stitch
            // counts.
            const bool inRange = m_anchor != nullptr && passed == 1;
            if (m_anchor != nullptr) passed += int(p == m_current) + int(p == m_anchor);
            if (p == m_head) {
                if (dots && !p->hasFlag(CStitchPoint::kRaw)) editorDot(widget, area, at, 1, p == m_anchor ? highlight : stitch);
            } else {
                std::int32_t width = view.lineWidth;
                COLORVAL colour = stitch;
                if (view.highlightMode == 1 && inRange) {
                    width = 1;
                    colour = highlight;
                }
                // Set after the highlight, so a triple stitch stays 2 wide inside a highlighted
                // range.
                if (p->hasFlag(CStitchPoint::kTriple)) width = 2;
                if (editorInside(area, previous) || editorInside(area, at)) editorLine(widget, area, previous, at, colour, width);
                if (dots && !p->hasFlag(CStitchPoint::kRaw)) editorDot(widget, area, at, width, p == m_anchor ? highlight : colour);
            }
            previous = lastDrawn = at;
            // A view with marks shows the stitches only up to the playing point; at rest
            // m_playPoint is null and the whole chain is drawn.
            if (marks && p == m_playPoint) break;
        }
        if (marks) {
            if (!isPlaying()) {
                if (m_anchor != nullptr) {
                    const CEditorPixel a = pixelOf(m_anchor);
                    if (editorInside(area.Shrunk(-8), a)) {
                        widget->Ellipse(PegRect(a.x - 6, a.y - 6, a.x + 6, a.y + 6), PegColor(highlight, highlight, CF_NONE), 2);
                    }
                }
                if (m_current != nullptr) editorDrawMarker(widget, area, pixelOf(m_current));
            } else {
                // In phase 1 the marker goes back to the point before; the head has none, so the
                // marker stays on it.
                const CStitchPoint* shown = m_playPhase == 1 ? predecessorOf(m_playPoint) : m_playPoint;
                if (shown == nullptr) shown = m_playPoint;
                editorDrawMarker(widget, area, pixelOf(shown));
            }
        }
        // The return of the program's closing action.
        if (repetitions > 1 && lastDrawn.x != first.x) {
            editorLine(widget, area, lastDrawn, CEditorPixel{first.x, lastDrawn.y}, stitch, 1);
        }
    }
}

}  // namespace UICSew
