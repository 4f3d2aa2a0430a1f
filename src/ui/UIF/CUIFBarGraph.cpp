/*
 * Draws a value as a bar or as bitmaps placed along the widget, and lets the pointer set it. The
 * drawing methods and updateMarker get their limits and clamped value from orderedValue, then turn
 * the value into a fraction of the width or height. Pointer input goes the other way: Message
 * passes a position to setValueFromPoint, which writes to the model. A model change or a show also
 * moves the marker, a separate widget found by its id.
 */
#include "ui/UIF/CUIFBarGraph.h"

#include "platform/peg/PegMessageQueue.h"

#include <algorithm>
#include <cmath>

#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {

namespace {

int trunc(double v)
{
    // Converting an infinite or NaN double to int is undefined, so such values become 0.
    return std::isfinite(v) ? int(std::trunc(v)) : 0;
}

COLORVAL rgbOf(const CUIFColor& colour)
{
    return colour.getValue() & PegRGBMask;
}

}  // namespace

CUIFBarGraph::CUIFBarGraph(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFBarGraph(x, y, width, height, new CUIFDefaultValueModel, id, style)
{
}

CUIFBarGraph::CUIFBarGraph(int x, int y, int width, int height, CUIFValueModel* model, std::uint16_t id, std::uint16_t style)
    : CUIFWidget(x, y, width, height, id, style)
{
    setModel(model);
}

CUIFBarGraph::~CUIFBarGraph()
{
    if (!m_model.isNull()) m_model->detach(this);
}

CUIFWidget* CUIFBarGraph::clone()
{
    // The copy shares the model. It is made with the ordinary constructor, so each further setting
    // must be copied by hand, and a new field needs a line here too.
    auto* copy = new CUIFBarGraph(getPosition().x, getPosition().y, getWidth(), getHeight(), m_model.get(), Id(), Style());
    copy->m_showDefault = m_showDefault;
    copy->m_markerId = m_markerId;
    copy->m_lower = m_lower;
    copy->m_upper = m_upper;
    copy->m_alternate = m_alternate;
    copy->m_interactive = m_interactive;
    copy->m_band = m_band;
    return copy;
}

void CUIFBarGraph::setModel(CUIFValueModel* model)
{
    bind(m_model, model);
}

void CUIFBarGraph::setMarkerId(std::uint16_t id)
{
    if (m_markerId == id) return;
    m_markerId = id;
    // Goes through the model change handling so that the new marker is placed at once.
    onModelChanged();
}

void CUIFBarGraph::onModelChanged()
{
    CUIFWidget::onModelChanged();
    if (m_markerId != 0) updateMarker();
}

bool CUIFBarGraph::range(float& lo, float& hi)
{
    // Equal limits mean that the bar has none of its own, so the model's minimum and maximum
    // apply.
    if (m_lower == m_upper) {
        if (m_model.isNull()) return false;
        lo = m_model->getMin();
        hi = m_model->getMax();
    } else {
        lo = m_lower;
        hi = m_upper;
    }
    return true;
}

bool CUIFBarGraph::orderedValue(float& lo, float& hi, float& value)
{
    if (m_model.isNull() || !range(lo, hi)) return false;
    if (hi < lo) std::swap(lo, hi);
    // Callers divide by hi - lo, so an empty range is refused; written this way, the test also
    // refuses NaN. On false the outputs may be unset or half set and must not be used.
    if (!(hi - lo > 0)) return false;
    value = std::clamp(m_showDefault ? m_model->getDefault() : m_model->getValue(), lo, hi);
    return true;
}

void CUIFBarGraph::drawBehindContent()
{
    if (m_alternate) {
        drawBitmaps();
    } else {
        drawBar();
    }
}

void CUIFBarGraph::drawBar()
{
    CUIFVisualAspect* normal = findAspect(kNormal);
    CUIFVisualAspect* bar = findAspect(kSelected);
    float lo, hi, v;
    if (!normal || !bar || !orderedValue(lo, hi, v)) return;
    const double r = double(hi) - lo;
    const int x1 = mReal.wLeft, y1 = mReal.wTop, x2 = mReal.wRight, y2 = mReal.wBottom;
    const double width = mReal.Width(), height = mReal.Height();
    const double def = m_model->getDefault();
    // The band runs between the default and the value, whichever is larger, instead of starting at
    // the end of the bar.
    const double a = std::min<double>(v, def), b = std::max<double>(v, def);
    PegRect rect = mReal;
    if (width > height) {
        if (m_band) {
            rect.wRight = std::int16_t(trunc(width * (b - lo) / r + x1 - 1));
            rect.wLeft = std::int16_t(trunc(width * (a - lo) / r + x1 - 1));
        } else {
            // With x1 = 10, a width of 100 and 25 in a range of 0 to 50, the right edge is 50 + 10
            // - 1 = 59, so 50 pixels are filled. At the lower limit it is 9, left of the start,
            // which leaves the bar empty.
            rect.wRight = std::int16_t(trunc(width * (v - lo) / r + x1 - 1));
        }
    } else if (height > width) {
        if (m_band) {
            rect.wTop = std::int16_t(trunc(y2 - height * (b - lo) / r + 1));
            rect.wBottom = std::int16_t(trunc(y2 - height * (a - lo) / r + 1));
        } else {
            // Vertical bars grow upwards: with y2 = 109, a height of 100 and half the range, the
            // top is 109 - 50 + 1 = 60.
            rect.wTop = std::int16_t(trunc(y2 - height * (v - lo) / r + 1));
        }
    } else {
        // A square bar grows from its bottom-right corner along both axes and ignores the band
        // setting.
        rect.wLeft = std::int16_t(trunc(x2 + 1 - width * (v - lo) / r));
        rect.wTop = std::int16_t(trunc(y2 - height * (v - lo) / r + 1));
    }
    // The ellipse stays centred and loses half of the unfilled length on each side: if 50 of 100
    // pixels are filled, it moves in by 25 left and right.
    const int shrinkX = (mReal.Width() - rect.Width()) / 2;
    const int shrinkY = (mReal.Height() - rect.Height()) / 2;
    const PegRect ellipse(x1 + shrinkX, y1 + shrinkY, x2 - shrinkX, y2 - shrinkY);
    const bool selected = m_model->isSelected();
    // For a selected model, the frame colour of the bar's look serves as its fill.
    const CUIFColor& fill = selected ? bar->frameColor() : bar->fillColor();
    if (bar->frameStyle() != 1) {
        const CUIFColor& line = normal->frameColor();
        const PegColor brush(rgbOf(line), rgbOf(fill), fill.isSet() ? CF_FILL : CF_NONE);
        const bool ellipseStyle = normal->frameStyle() == 8;
        if (!line.isSet() && !fill.isSet()) return;
        if (ellipseStyle) {
            drawScreenPrimitive(ellipse, brush, line.isSet() ? 2 : 0);
        } else {
            Rectangle(rect, brush, line.isSet() ? 1 : 0);
        }
    } else if (fill.isSet()) {
        Rectangle(rect, PegColor(rgbOf(fill), rgbOf(fill), CF_FILL), 0);
    }
}

void CUIFBarGraph::drawBitmaps()
{
    CUIFVisualAspect* normal = findAspect(kNormal);
    CUIFVisualAspect* looks = findAspect(kSelected);
    float lo, hi, v;
    if (!normal || !looks || !orderedValue(lo, hi, v)) return;
    const double r = double(hi) - lo;
    const int x1 = mReal.wLeft, y1 = mReal.wTop, y2 = mReal.wBottom;
    const double width = mReal.Width(), height = mReal.Height();
    const auto place = [&](CUIFBitmapDescriptor* descriptor, double u) {
        IUIFBitmapProvider* provider = descriptor ? descriptor->getBitmap() : nullptr;
        PegBitmap* bitmap = provider ? provider->getBitmap() : nullptr;
        if (!bitmap) return;
        IUIFBitmapProvider::CPin pin(bitmap);
        const int bw = bitmap->wWidth, bh = bitmap->wHeight;
        const double f = (u - lo) / r;
        int x, y;
        if (width > height) {
            y = y1 + (int(height) - bh) / 2;
            // The alignment decides which part of the bitmap marks the value. With x1 = 0, a width
            // of 100, a bitmap 20 wide and a fraction of 0.5, left gives 30 so that it ends at the
            // point, right gives 50 so that it starts there, and centre gives 40. Only centre
            // keeps the bitmap inside the bar at both limits.
            switch (descriptor->getAlignment().getHorizontal()) {
            case 0: x = trunc(width * f + x1 - bw); break;
            case 2: x = trunc(width * f + x1); break;
            default: x = trunc((width - bw) * f + x1); break;
            }
        } else {
            x = x1 + (int(width) - bw) / 2;
            // The same choice with y counted up from the bottom: top puts the bitmap above the
            // point, bottom puts it below.
            switch (descriptor->getAlignment().getVertical()) {
            case 0: y = trunc(y2 - height * f) - bh + 1; break;
            case 2: y = trunc(y2 - height * f); break;
            default: y = trunc(y2 - (height - bh) * f) - bh + 1; break;
            }
        }
        Bitmap(PegPoint{std::int16_t(x), std::int16_t(y)}, bitmap);
    };
    // The default's bitmap is drawn first, so the value's bitmap covers it where they overlap.
    place(looks->getBackBitmap(), m_model->getDefault());
    place(looks->getContentBitmap(), v);
}

void CUIFBarGraph::drawFrame()
{
    CUIFVisualAspect* aspect = findAspect(CUIFWidget::getStateIndex() == kActive ? kActive : kNormal);
    if (!aspect) return;
    const std::int32_t style = aspect->frameStyle();
    // drawBar draws this style as an ellipse, so it gets no rectangular frame or background.
    if (style == 8) return;
    const CUIFColor& frame = aspect->frameColor();
    const CUIFColor& fill = aspect->fillColor();
    int width = style == 1 ? 0 : style == 3 ? 2 : 1;
    if (!frame.isSet()) width = 0;
    if (!frame.isSet() && !fill.isSet()) return;
    Rectangle(mClient, PegColor(rgbOf(frame), rgbOf(fill), fill.isSet() ? CF_FILL : CF_NONE), width);
}

void CUIFBarGraph::updateMarker()
{
    if (m_markerId == 0 || !StatusIs(PSF_VISIBLE) || !isVisible()) return;
    float lo, hi, v;
    if (!orderedValue(lo, hi, v)) return;
    PegThing* marker = nullptr;
    // Climbs from the parent and looks only at the direct children of each level, so the nearest
    // level holding the id wins.
    for (PegThing* level = Parent(); level && !marker; level = level->Parent()) {
        for (PegThing* child = level->First(); child; child = child->Next()) {
            if (child->Id() == m_markerId) {
                marker = child;
                break;
            }
        }
    }
    if (!marker) return;
    const double f = (double(v) - lo) / (double(hi) - lo);
    PegRect rect = marker->mReal;
    const int mw = rect.Width(), mh = rect.Height();
    if (isWide()) {
        // Centres the marker on the value: for a bar at 10 that is 200 wide, a fraction of 0.25
        // gives 60, and a marker 8 wide starts at 56.
        rect = PegRect::Sized(trunc(mReal.Width() * f + mReal.wLeft) - mw / 2, rect.wTop, mw, mh);
    } else {
        rect = PegRect::Sized(rect.wLeft, trunc(mReal.wBottom - mReal.Height() * f) - mh / 2, mw, mh);
    }
    if (const PegThing* parent = marker->Parent()) {
        const PegRect& p = parent->mReal;
        // Shifts the marker back inside its parent without resizing it. If it is larger than the
        // parent, the later right and bottom checks win.
        if (rect.wLeft < p.wLeft) rect.Shift(p.wLeft - rect.wLeft, 0);
        if (rect.wRight > p.wRight) rect.Shift(p.wRight - rect.wRight, 0);
        if (rect.wTop < p.wTop) rect.Shift(0, p.wTop - rect.wTop);
        if (rect.wBottom > p.wBottom) rect.Shift(0, p.wBottom - rect.wBottom);
    }
    if (rect.wLeft != marker->mReal.wLeft || rect.wTop != marker->mReal.wTop) {
        // Both the old and the new area need redrawing, so the clip is invalidated before and
        // after the move.
        invalidateRect(marker->mClip);
        marker->Resize(rect);
        invalidateRect(marker->mClip);
    }
}

void CUIFBarGraph::setValueFromPoint(int x, int y)
{
    float lo, hi;
    if (m_model.isNull() || !range(lo, hi)) return;
    double f;
    if (isWide()) {
        // The clamp holds a captured pointer outside the bar at the nearest limit. At 50 of 200
        // pixels in a range of 0 to 80, the value is 20.
        f = double(std::clamp(x - mReal.wLeft, 0, int(mReal.Width()))) / mReal.Width();
    } else {
        f = double(std::clamp(mReal.wBottom - y, 0, int(mReal.Height()))) / mReal.Height();
    }
    m_model->setValue(float(lo + (double(hi) - lo) * f));
}

int CUIFBarGraph::Message(const PegMessage& mesg)
{
    // A press during motion sets no value, but it still reaches the base class below.
    if (m_interactive && (mesg.wType != PM_LBUTTONDOWN || !isInMotion())) {
        switch (mesg.wType) {
        case PM_POINTER_MOVE:
            if (mesg.lData == 1) {
                if (!StatusIs(PSF_OWNS_POINTER)) {
                    const bool nearEnd = isWide()
                                             ? (mesg.Point.x - mReal.wLeft < kCaptureMargin || mReal.wRight - mesg.Point.x < kCaptureMargin)
                                             : (mesg.Point.y - mReal.wTop < kCaptureMargin || mReal.wBottom - mesg.Point.y < kCaptureMargin);
                    // A move that did not begin with a press on the bar takes the pointer only
                    // near an end; after that, further moves set the value anywhere.
                    if (nearEnd) CapturePointer();
                }
                if (StatusIs(PSF_OWNS_POINTER)) setValueFromPoint(mesg.Point.x, mesg.Point.y);
            }
            break;
        case PM_LBUTTONDOWN:
            // The widget's handling below runs the pointer-down callbacks.
            CapturePointer();
            setValueFromPoint(mesg.Point.x, mesg.Point.y);
            break;
        case PM_LBUTTONUP:
            if (StatusIs(PSF_OWNS_POINTER)) {
                // The callbacks run while the bar still owns the pointer, and the loop then
                // releases it until the status is clear.
                runPointerUpCBs(mesg.Point.x, mesg.Point.y);
                while (StatusIs(PSF_OWNS_POINTER)) ReleasePointer();
            }
            break;
        default:
            break;
        }
    }
    // A marker shown after the bar takes its own place again: the bar places it once more when
    // the whole level has been shown.
    if (mesg.wType == kMessagePlaceMarker) {
        updateMarker();
        return 0;
    }
    const int result = CUIFWidget::Message(mesg);
    if (mesg.wType == PM_SHOW && m_markerId != 0) {
        updateMarker();
        if (PegMessageQueue* queue = MessageQueue()) queue->Push(PegMessage(kMessagePlaceMarker, this));
    }
    return result;
}

}  // namespace UIF
