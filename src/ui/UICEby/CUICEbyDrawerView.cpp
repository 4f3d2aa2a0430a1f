/*
 * Keeps the zoom and pan of one widget as two mappings between model units and pixels: a home
 * mapping computed when the widget is attached, and a live one that zooming, dragging and pinching
 * change. init has to run first, because it sets the home mapping and the scale bounds over which
 * zoom levels are spread. A level change rebuilds the live mapping from the home one, while pans
 * and pinches edit it in place. Drags and turns of the design leave the mapping alone and go to
 * the combined design as transformations.
 */
#include "ui/UICEby/CUICEbyDrawerView.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegThing.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyDrawerViewModels.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UIF/CUIFAnimatedGifProvider.h"

namespace UICEby {

// view() dereferences the pointer without a check, so a null view has to be caught here.
CUICEbyViewPart::CUICEbyViewPart(CUICEbyDrawer::CView* view) : m_view(view) { QEL_ASSERT(view != nullptr); }

CUICEbyDrawer::CView::CView(std::string name, CUICEbyDrawer* owner) : m_name(std::move(name)), m_owner(owner)
{
    QEL_ASSERT(owner != nullptr);
}

// Defined here, where the model classes are complete, because destroying the CRcPtr members
// releases the models.
CUICEbyDrawer::CView::~CView() = default;

// The bits of data are the float itself, not an integer to convert: 0x3F800000 gives 1.0.
float CUICEbyDrawer::CView::gestureValue(const UIF::CUIFGestureEvent& event) { return std::bit_cast<float>(event.data); }

float CUICEbyDrawer::CView::currentScale() const
{
    if (m_mapping.getModelSpanX() == 0) return 0.0F;
    return static_cast<float>(m_mapping.getScreenSpanX()) / static_cast<float>(m_mapping.getModelSpanX());
}

// With bounds 1 and 3, level 0.8 gives 1 + 2 * 0.2 = 1.4 and level 1 gives 3, so the last of the
// five zoom-in steps makes by far the largest jump.
float CUICEbyDrawer::CView::scaleOf(float level) const
{
    const float a = level <= 0.8F ? level * 0.25F : level;
    return m_minScale + (m_maxScale - m_minScale) * a;
}

bool CUICEbyDrawer::CView::hoopSize(std::int32_t& w, std::int32_t& h) const
{
    CUICEbyModelHoop* hoop = m_owner->getHoop();
    if (hoop == nullptr) return false;
    hoop->getSelectedHoopSize(w, h);
    return true;
}

// The starting level is the inverse of scaleOf's lower branch, so that it describes the fitted
// scale. With bounds 1 and 3 and a fit scale of 1.2 it is 0.2 / 2 / 0.25 = 0.4, and scaleOf(0.4)
// gives 1.2 again.
void CUICEbyDrawer::CView::init(PegThing* widget)
{
    // With no widget attached copyMappingIfAttached answers false, so the home mapping cannot be
    // taken from this view's own zoomed one.
    m_widget = nullptr;
    m_owner->computeMapping(widget, m_homeMapping);
    m_fitScale = m_homeMapping.getModelSpanX() == 0
                     ? 0.0F
                     : static_cast<float>(m_homeMapping.getScreenSpanX()) / static_cast<float>(m_homeMapping.getModelSpanX());
    m_mapping = m_homeMapping;
    m_maxScale = UIF::CUIFAnimatedGifProvider::isLargeScreen() ? 3.0F : 1.3333334F;
    bool degenerate = false;
    std::int32_t w = 0;
    std::int32_t h = 0;
    // The smallest scale is the one at which the whole hoop fits, set by the tighter axis. A hoop
    // 400 pixels wide at fit scale 0.5 in a client 300 wide gives 300 * 0.5 / 400 = 0.375.
    if (widget != nullptr && hoopSize(w, h)) {
        std::int32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
        m_mapping.toScreen(x0, y0);
        m_mapping.toScreen(x1, y1);
        const float hx = static_cast<float>(std::abs(x0 - x1));
        const float hy = static_cast<float>(std::abs(y0 - y1));
        const float cw = static_cast<float>(widget->mClient.Width());
        const float ch = static_cast<float>(widget->mClient.Height());
        // A hoop of no size (or a widget of none) has no scale at which it fits.
        if (hx <= 0 || hy <= 0 || cw <= 0 || ch <= 0) degenerate = true;
        else if (hy / ch < hx / cw) m_minScale = cw * m_fitScale / hx;
        else m_minScale = ch * m_fitScale / hy;
    }
    // The fit scale must not lie below the minimum, or the starting level would be negative.
    if (m_minScale > m_fitScale) m_minScale = m_fitScale;
    if (m_minScale > m_maxScale) m_maxScale = m_minScale + 1;
    // Equal bounds leave no range to place the home scale in.
    if (degenerate || m_maxScale == m_minScale) m_zoomLevel = 0;
    else m_zoomLevel = (m_fitScale - m_minScale) / (m_maxScale - m_minScale) / 0.25F;
    m_widget = widget;
    if (!m_zoomInModel.isNull()) m_zoomInModel->notifyAll();
}

// A late detach from an earlier widget must not release the one attached since.
void CUICEbyDrawer::CView::detach(PegThing* widget)
{
    if (widget == m_widget) m_widget = nullptr;
}

bool CUICEbyDrawer::CView::copyMappingIfAttached(PegThing* widget, CUICEbyViewMapping& out) const
{
    if (widget == nullptr || widget != m_widget) return false;
    out = m_mapping;
    return true;
}

void CUICEbyDrawer::CView::setZoomLevel(float level)
{
    if (level == m_zoomLevel) return;
    m_zoomLevel = level;
    if (m_zoomLevel > 1) m_zoomLevel = 1;
    // Repeated steps can leave a rounding remainder, and updateVisibleArea compares the level with
    // exactly 0.
    if (m_zoomLevel <= 0.0001F) m_zoomLevel = 0;
    const float s = scaleOf(m_zoomLevel);
    // Starting from the home mapping drops any earlier pan and keeps rounding from adding up over
    // several zooms.
    m_mapping = m_homeMapping;
    const auto span = static_cast<std::int32_t>(static_cast<float>(m_mapping.getModelSpanX()) * s);
    m_mapping.setScreenSpanX(span);
    m_mapping.setScreenSpanY(span);
    if (m_widget != nullptr && m_owner->getHoop() != nullptr) {
        std::int32_t px = 0, py = 0;
        m_owner->getHoop()->getPosition(px, py);
        m_mapping.toScreen(px, py);
        const PegRect& c = m_widget->mClient;
        // If the hoop position would fall outside the client area, the mapping is shifted to put
        // it in the middle: at 500 in a client from 0 to 300 the centre moves by 150 - 500 = -350.
        if (px < c.wLeft || px > c.wRight || py < c.wTop || py > c.wBottom) {
            m_mapping.setScreenCenterX(m_mapping.getScreenCenterX() + (c.wLeft + c.wRight) / 2 - px);
            m_mapping.setScreenCenterY(m_mapping.getScreenCenterY() + (c.wTop + c.wBottom) / 2 - py);
        }
    }
    updateVisibleArea();
    notifyModels();
    notifyPresentation();
    if (m_widget != nullptr) m_widget->Invalidate();
}

void CUICEbyDrawer::CView::zoomAtPoint(std::int32_t x, std::int32_t y, float step)
{
    if (step <= 0) {
        setZoomLevel(m_zoomLevel + step);
        return;
    }
    // The touched model point must be read before setZoomLevel replaces the mapping. Afterwards
    // the centre is shifted to bring that point back under the finger.
    std::int32_t mx = x, my = y;
    m_mapping.toModel(mx, my);
    setZoomLevel(m_zoomLevel + step);
    std::int32_t sx = mx, sy = my;
    m_mapping.toScreen(sx, sy);
    m_mapping.setScreenCenterX(m_mapping.getScreenCenterX() + x - sx);
    m_mapping.setScreenCenterY(m_mapping.getScreenCenterY() + y - sy);
}

void CUICEbyDrawer::CView::pan(std::int32_t dx, std::int32_t dy)
{
    std::int32_t w = 0, h = 0;
    if (m_widget != nullptr && hoopSize(w, h)) {
        // Model y grows upwards, so y0 is the hoop's lower edge on screen and y1 its upper one. If
        // a pan would put the left edge at 700 in a widget ending at 800, dx is cut by 700 + 150 -
        // 800 = 50. Without a widget or hoop the pan is not limited.
        std::int32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
        m_mapping.toScreen(x0, y0);
        m_mapping.toScreen(x1, y1);
        x0 += dx, y0 += dy, x1 += dx, y1 += dy;
        const PegRect& r = m_widget->mReal;
        if (x0 + kPanKeep > r.wRight) dx -= x0 + kPanKeep - r.wRight;
        else if (x1 - kPanKeep < r.wLeft) dx += r.wLeft - x1 + kPanKeep;
        if (y0 - kPanKeep < r.wTop) dy += r.wTop - y0 + kPanKeep;
        else if (y1 + kPanKeep > r.wBottom) dy -= y1 + kPanKeep - r.wBottom;
    }
    m_mapping.setScreenCenterX(m_mapping.getScreenCenterX() + dx);
    m_mapping.setScreenCenterY(m_mapping.getScreenCenterY() + dy);
    updateVisibleArea();
    notifyPresentation();
}

void CUICEbyDrawer::CView::moveDesign(std::int32_t dx, std::int32_t dy)
{
    CUICEbyCombinedDesign* design = m_owner->getDesign();
    if (design == nullptr) return;
    // Mapping a hundredfold distance keeps fractions that integer model units would lose: at half
    // a unit per pixel, 3 pixels become 150 units and then 1.5. Subtracting the mapped origin
    // leaves only the distance.
    std::int32_t ax = 100 * dx, ay = 100 * dy, bx = 0, by = 0;
    m_mapping.toModel(ax, ay);
    m_mapping.toModel(bx, by);
    if (ax == bx && ay == by) return;
    design->setArtisticView(false);
    design->applyTransformation(CUICEbyCombinedDesign::kMoveBy, static_cast<float>(ax - bx) / 100.0F,
                                static_cast<float>(ay - by) / 100.0F);
}

void CUICEbyDrawer::CView::gesture(const UIF::CUIFGestureEvent& event)
{
    const float value = gestureValue(event);
    switch (event.kind) {
    case kZoom: {
        const float c = currentScale() * value;
        // Pinching down to the fit scale or below returns to the home mapping, which also undoes
        // any pan.
        if (m_fitScale >= c) {
            m_mapping = m_homeMapping;
        } else {
            // Both centres are placed on the pinch point, so the model point under the fingers
            // stays put while the spans change.
            std::int32_t mx = event.x, my = event.y;
            m_mapping.toModel(mx, my);
            m_mapping.setScreenCenterX(event.x);
            m_mapping.setScreenCenterY(event.y);
            m_mapping.setModelCenterX(mx);
            m_mapping.setModelCenterY(my);
            m_mapping.setScreenSpanX(static_cast<std::int32_t>(static_cast<float>(m_mapping.getModelSpanX()) * c));
            m_mapping.setScreenSpanY(static_cast<std::int32_t>(static_cast<float>(m_mapping.getModelSpanY()) * c));
            pan(event.dx, event.dy);
        }
        updateVisibleArea();
        notifyPresentation();
        break;
    }
    case kRotate: {
        // Whole turns are removed and the sign is kept: 400 becomes 40 and -400 becomes -40.
        const float angle = value - std::trunc(value / 360.0F) * 360.0F;
        if (CUICEbyCombinedDesign* design = m_owner->getDesign()) {
            design->setArtisticView(false);
            design->applyTransformation(CUICEbyCombinedDesign::kRotateBy, angle, 0.0F);
        }
        if (currentScale() > m_fitScale) pan(event.dx, event.dy);
        break;
    }
    case kPan:
        if (currentScale() > m_fitScale) pan(event.dx, event.dy);
        break;
    case kTwoFingerTap:
        m_owner->setGridMode(m_owner->getGridMode() == 0 ? 2 : 0);
        m_mapping = m_homeMapping;
        notifyPresentation();
        break;
    default: break;
    }
}

void CUICEbyDrawer::CView::updateVisibleArea()
{
    if (m_widget == nullptr) return;
    if (m_zoomLevel == 0) {
        CUICEbyDrawer::setVisibleArea(CUICEbyExtent{});
        return;
    }
    const PegRect& r = m_widget->mReal;
    std::int32_t left = r.wLeft, top = r.wTop, right = r.wRight, bottom = r.wBottom;
    m_mapping.toModel(left, top);
    m_mapping.toModel(right, bottom);
    // The screen's bottom edge is the lower model y, hence bottom before top.
    CUICEbyDrawer::setVisibleArea(CUICEbyExtent(left, right, bottom, top));
}

void CUICEbyDrawer::CView::setPanningEnabled(bool on)
{
    m_panningEnabled = on;
    if (!m_isPanningModel.isNull()) m_isPanningModel->notifyAll();
}

CUICEbyDrawer::CView::CModelZoomIn* CUICEbyDrawer::CView::getZoomInModel()
{
    if (m_zoomInModel.isNull()) m_zoomInModel = new CModelZoomIn(this);
    return m_zoomInModel.get();
}

CUICEbyDrawer::CView::CModelIsPanning* CUICEbyDrawer::CView::getIsPanningModel()
{
    if (m_isPanningModel.isNull()) m_isPanningModel = new CModelIsPanning(this);
    return m_isPanningModel.get();
}

void CUICEbyDrawer::CView::notifyModels()
{
    // A model that nobody has requested yet is null and has no one to tell. The panning model is
    // told too because its visibility depends on the zoom level.
    if (!m_zoomInModel.isNull()) m_zoomInModel->notifyAll();
    if (!m_isPanningModel.isNull()) m_isPanningModel->notifyAll();
}

void CUICEbyDrawer::CView::notifyPresentation()
{
    if (UIF::CUIFDefaultPresentationModel* model = m_owner->getPresentationModel()) model->notifyAll();
}

}  // namespace UICEby
