/*
 * Turns the attached design and hoop into a picture for each widget, and turns touches back into
 * model coordinates. Both directions rest on computeMapping(), which copies the mapping of a named
 * view attached to the widget or builds one from mode, style bits and margins. draw() paints in
 * layers with that mapping, while the touch methods run it backwards through toModel(). Design,
 * hoop and parameter callbacks update the members, and notifyPresentation() tells the bound model
 * when the picture has to change. create() builds the models and actions; setDesign() and
 * setHoop() register the callbacks and terminate() undoes both.
 */
#include "ui/UICEby/CUICEbyDrawer.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "platform/peg/PegTypes.h"
#include "ui/UICEby/CUICEbyCombinedDesign.h"
#include "ui/UICEby/CUICEbyDrawerModels.h"
#include "ui/UICEby/CUICEbyDrawerView.h"
#include "ui/UICEby/CUICEbyDrawerViewModels.h"
#include "ui/UICEby/CUICEbyModelHoop.h"
#include "ui/UICEby/CUICEbyViewMapping.h"
#include "ui/UICEby/CUICEbyViewTransform.h"
#include "ui/UICEby/TraceChannel.h"
#include "ui/UIF/CUIFAnimatedGifProvider.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICEby {

namespace {

constexpr COLORVAL kDrawerWhite = PegRGB(255, 255, 255);
constexpr COLORVAL kDrawerBlack = PegRGB(0, 0, 0);
constexpr COLORVAL kDrawerRed = PegRGB(255, 0, 0);
constexpr std::int32_t kMarkerHalf = 12;

bool drawerHasStyle(PegThing* widget, std::uint16_t bit) { return (widget->Style() & bit) != 0; }

// Widgets that are not CUIFWidget count as step 0 and so follow the drawer mode. The result may be
// negative: marginsOf() gives -1 a layout of its own.
std::int32_t drawerStepOf(PegThing* widget)
{
    return UIF::CUIFWidget::isWidget(widget) ? static_cast<std::int32_t>(static_cast<UIF::CUIFWidget*>(widget)->getStep()) : 0;
}

// Answers 0 without a screen, which computeMapping() then treats like a display of at most 320
// lines.
std::int32_t drawerDisplayHeight() { return PegThing::Screen() != nullptr ? PegThing::Screen()->GetYRes() : 0; }

void drawerMapThrough(void* context, std::int32_t& x, std::int32_t& y) { static_cast<const CUICEbyViewMapping*>(context)->toScreen(x, y); }

// The hoop model draws through a view transform; this one goes through the mapping.
CUICEbyViewTransform drawerViewOf(const CUICEbyViewMapping& mapping)
{
    CUICEbyViewTransform view;
    // The view gets the address of the mapping, not a copy, so the mapping must live as long as
    // the view is in use. drawerMapThrough() casts the pointer back to const, so nothing is
    // written through it.
    view.setMapping(&drawerMapThrough, const_cast<CUICEbyViewMapping*>(&mapping));
    return view;
}

std::int16_t drawerClampedPan(std::int32_t offset, std::int32_t delta)
{
    // The sum is formed in 32 bits and limited before the cast, so the 16-bit result cannot wrap.
    // An offset of 29990 moved by 20 stops at 30000.
    return static_cast<std::int16_t>(std::clamp(offset + delta, -CUICEbyDrawer::kPanLimit, CUICEbyDrawer::kPanLimit));
}

}  // namespace

CUICEbyDrawerPart::CUICEbyDrawerPart(CUICEbyDrawer* drawer) : m_drawer(drawer) { QEL_ASSERT(drawer != nullptr); }

// The subscription starts here, before create() has made the grid model, so receive() has to store
// the mode without relying on m_gridModel.
CUICEbyDrawer::CUICEbyDrawer() { PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kGridModeParameter, true); }

CUICEbyDrawer::~CUICEbyDrawer()
{
    leaveAll();
    // Observers must not outlive the drawer when terminate was skipped.
    setDesign(nullptr);
    setHoop(nullptr);
}

bool CUICEbyDrawer::create()
{
    // The scene is the content picture of every widget bound to this model.
    class CPresentation : public UIF::CUIFDefaultPresentationModel {
    public:
        // The owner is a plain pointer, so the drawer must outlive every use of this model. The
        // provider is fetched from the owner on each call and is null once terminate() has dropped
        // it.
        explicit CPresentation(CUICEbyDrawer* owner) : m_owner(owner) {}
        UIF::IUIFBitmapProvider* getBitmapProvider() override { return m_owner->getBitmapProvider(); }

    private:
        CUICEbyDrawer* m_owner;
    };
    m_presentation = new CPresentation(this);
    m_drawer = new CDrawer(this);
    m_zoomModel = new CModelZoom(this);
    m_gridModel = new CModelGrid(this);
    m_panModel = new CModelPan(this);
    m_startPointAction = new CActionSelectBorderRefStartPoint(this);
    m_endPointAction = new CActionSelectBorderRefEndPoint(this);
    m_panOffsetX = 0;
    m_panOffsetY = 0;
    return true;
}

void CUICEbyDrawer::terminate()
{
    // Design and hoop are detached first, so that neither holds a callback to the drawer while its
    // models are being released.
    setDesign(nullptr);
    setHoop(nullptr);
    m_drawer = nullptr;
    m_zoomModel = nullptr;
    m_gridModel = nullptr;
    m_panModel = nullptr;
    m_startPointAction = nullptr;
    m_endPointAction = nullptr;
    m_presentation = nullptr;
}

void CUICEbyDrawer::setDesign(CUICEbyCombinedDesign* design)
{
    // Setting the same design again returns early, so the callback is not registered twice.
    if (design == m_design.get()) return;
    // The callback has to go while m_design still counts the old design; the assignment below may
    // release the last reference to it.
    if (!m_design.isNull()) m_design->removeDesignCB(this);
    m_design = design;
    // Each change of design, including one to null, allows hasDesign() one new warning.
    m_warnedNoDesign = false;
    if (design != nullptr) design->addDesignCB(this);
}

void CUICEbyDrawer::setHoop(CUICEbyModelHoop* hoop)
{
    // As in setDesign(), an unchanged hoop is skipped and the old one loses its callback before
    // its reference is dropped.
    if (hoop == m_hoop.get()) return;
    if (!m_hoop.isNull()) m_hoop->removeHoopCB(this);
    m_hoop = hoop;
    if (hoop != nullptr) hoop->addHoopCB(this);
}

void CUICEbyDrawer::setMode(std::int32_t mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    // The pan offset belongs to the picture of the previous mode, so every real mode change starts
    // centred again.
    m_panOffsetX = 0;
    m_panOffsetY = 0;
    // Mode 6 shows a fixed centre, taken from the hoop position at the moment of entry. It must be
    // set before the notifications below, because a repaint reads it through computeMapping().
    if (mode == 6 && !m_hoop.isNull()) m_hoop->getPosition(m_zoomCenterX, m_zoomCenterY);
    if (!m_zoomModel.isNull()) m_zoomModel->notifyAll();
    // isPanEnabled() also depends on the mode, so the pan model has news here even though
    // m_panEnabled is unchanged.
    if (!m_panModel.isNull()) m_panModel->notifyAll();
    notifyPresentation();
}

void CUICEbyDrawer::setPanEnabled(bool on)
{
    if (on == m_panEnabled) return;
    // The flag is kept in every mode but has an effect only in mode 6, see isPanEnabled().
    m_panEnabled = on;
    if (!m_panModel.isNull()) m_panModel->notifyAll();
}

void CUICEbyDrawer::setGridMode(std::int32_t value)
{
    // m_gridMode is not touched here: getGridMode() keeps answering the old value until receive()
    // gets the changed parameter.
    MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(kGridModeParameter));
    parameter->setTempLong(value);
    send(parameter);
}

// The drawer keeps no reference to this action or the next one, unlike the border reference
// actions, which it holds in members.
UIF::IUIFActionPosCB* CUICEbyDrawer::getSelectStitchAction() { return new CActionSelectStitch(this); }

UIF::IUIFActionPosCB* CUICEbyDrawer::getMoveDesignAction() { return new CActionMoveDesign(this); }

CUICEbyDrawer::CView* CUICEbyDrawer::getView(const std::string& name)
{
    // operator[] adds an empty entry for an unknown name and the next line fills it. Later
    // requests for the name get the same view, so all its actions and models share one state.
    std::unique_ptr<CView>& view = m_views[name];
    if (!view) view = std::make_unique<CView>(name, this);
    return view.get();
}

UIF::IUIFActionCB* CUICEbyDrawer::getInitViewAction(const std::string& name)
{
    // The test for an empty name comes before getView(), which would otherwise create a view under
    // that name. The other action getters below follow the same rule.
    return name.empty() ? nullptr : new CView::CActionInitView(getView(name));
}

UIF::IUIFActionCB* CUICEbyDrawer::getExitViewAction(const std::string& name)
{
    return name.empty() ? nullptr : new CView::CActionExitView(getView(name));
}

UIF::IUIFActionPosCB* CUICEbyDrawer::getZoomAtPointAction(const std::string& name, float step)
{
    return name.empty() ? nullptr : new CView::CActionZoomAtPoint(getView(name), step);
}

UIF::IUIFActionPosCB* CUICEbyDrawer::getPanAction(const std::string& name)
{
    return name.empty() ? nullptr : new CView::CActionPan(getView(name));
}

UIF::IUIFActionPosCB* CUICEbyDrawer::getMoveAction(const std::string& name)
{
    return name.empty() ? nullptr : new CView::CActionMove(getView(name));
}

UIF::IUIFActionPosCB* CUICEbyDrawer::getMoveOrPanAction(const std::string& name)
{
    return name.empty() ? nullptr : new CView::CActionMoveOrPan(getView(name));
}

UIF::IUIFActionGestureCB* CUICEbyDrawer::getGestureAction(const std::string& name)
{
    return name.empty() ? nullptr : new CView::CActionGesture(getView(name));
}

UIF::CUIFValueModel* CUICEbyDrawer::getZoomInModel(const std::string& name)
{
    if (name.empty()) return m_zoomModel.get();
    return getView(name)->getZoomInModel();
}

UIF::CUIFValueModel* CUICEbyDrawer::getIsPanningModel(const std::string& name)
{
    if (name.empty()) return m_zoomModel.get();
    return getView(name)->getIsPanningModel();
}

void CUICEbyDrawer::notifyPresentation()
{
    // Notifications can arrive before create() or after terminate(), when there is no model to
    // tell.
    if (!m_presentation.isNull()) m_presentation->notifyAll();
}

// Notifications ----------------------------------------------------------------------------

void CUICEbyDrawer::designChanged(bool, std::int32_t) { notifyPresentation(); }

void CUICEbyDrawer::hoopDataChanged()
{
    for (auto& [name, view] : m_views) {
        // Only views that have a widget are set up again, since their mapping may rest on the old
        // hoop data; the others have nothing to refresh.
        if (PegThing* widget = view->getWidget()) view->init(widget);
    }
    // The fit result must be dropped before the repaint is requested, because painting asks for it
    // through notFit() to choose margins and the hoop pass.
    if (!m_design.isNull()) m_design->invalidateHoopFit();
    notifyPresentation();
}

void CUICEbyDrawer::hoopPosChanged()
{
    // A centre of (0, 0) means that none has been taken yet. The first position after
    // hoopSelectionChanged() becomes the centre, and later moves leave it alone, so the picture of
    // mode 6 stays still while the hoop travels.
    if (m_zoomCenterX == 0 && m_zoomCenterY == 0 && !m_hoop.isNull()) m_hoop->getPosition(m_zoomCenterX, m_zoomCenterY);
    notifyPresentation();
}

void CUICEbyDrawer::hoopSelectionChanged()
{
    // Zero makes the next hoopPosChanged() take the position of the newly selected hoop as the
    // centre.
    m_zoomCenterX = 0;
    m_zoomCenterY = 0;
    m_panOffsetX = 0;
    m_panOffsetY = 0;
}

void CUICEbyDrawer::receive(const PDCI::CMsgPDCPointingStateChanged& message)
{
    if (message.getAction() != PDCI::CMsgPDCPointingStateChanged::eRelease) return;
    // Ends the state that moveDesign() began. Any release does this, so notFit() and the cache
    // count again from the next paint.
    m_moving = false;
    if (!m_design.isNull()) m_design->setArtisticView(true);
}

void CUICEbyDrawer::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull() || parameter->getId() != kGridModeParameter) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    // A missing value or one of another type leaves the grid mode at 0, for which draw() paints
    // neither grid nor cross-hair. A float is cut towards zero, so 1.9 gives 1.
    std::int32_t mode = 0;
    if (value != nullptr && value->isLong()) mode = value->getLong();
    else if (value != nullptr && value->getType() == PARI::CVariant::Float) mode = static_cast<std::int32_t>(value->getFloat());
    // Stored before both notifications, because whoever reacts to them reads getGridMode().
    m_gridMode = mode;
    notifyPresentation();
    if (!m_gridModel.isNull()) m_gridModel->notifyAll();
}

// Mapping ----------------------------------------------------------------------------------

bool CUICEbyDrawer::hasDesign(const char* operation)
{
    if (!m_design.isNull()) return true;
    // Once until a design comes: a bound widget paints often.
    if (m_warnedNoDesign) return false;
    m_warnedNoDesign = true;
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUICEbyDrawer: ", operation, " without a design");
    return false;
}

// Needs a design, so callers go through hasDesign() first. During a drag the answer is false
// without asking the design, which keeps the margins from jumping between 2 and 5 pixels as it
// crosses the hoop edge.
bool CUICEbyDrawer::notFit() { return !m_moving && !m_design->isFittingInHoop(); }

std::int32_t CUICEbyDrawer::modeOf(PegThing* widget) const
{
    const std::int32_t step = drawerStepOf(widget);
    // Step 0 is not a mode of its own, so a widget shows mode 0 only when the drawer itself is in
    // mode 0.
    return step > 0 ? step : m_mode;
}

// Later rules overwrite earlier ones, so their order is the priority: frame or misfit first, then
// border end, border start, and last the layout for step -1.
CUICEbyDrawer::SMargins CUICEbyDrawer::marginsOf(PegThing* widget, std::int32_t mode, bool notFitting) const
{
    SMargins m;
    if (drawerHasStyle(widget, kStyleDesignFrame)) m = {10, 10, 10};
    else if (notFitting) m = {5, 5, 5};
    const bool repeat = drawerHasStyle(widget, kStyleBorderRepeat);
    if (drawerHasStyle(widget, kStyleBorderEnd)) {
        // Without repeat, 30 pixels below leave room for the end marker. With repeat, the top
        // quarter of the widget stays free: a client height of 240 gives a top margin of 60.
        m.bottom = repeat ? 5 : 30;
        m.top = repeat ? widget->mClient.Height() / 4 : 1;
    }
    // A widget with both border bits and no repeat ends up with the start layout, since this
    // overwrites top and bottom.
    if (drawerHasStyle(widget, kStyleBorderStart) && !repeat) {
        m.top = 30;
        m.bottom = 1;
    }
    if (drawerStepOf(widget) == -1 && m_mode == 1) m = {42, 10, 10};
    if (mode == 1 || mode == 2 || mode == 5) {
        for (std::int32_t* v : {&m.side, &m.top, &m.bottom}) {
            if (*v == 0) *v = 10;
        }
    }
    return m;
}

// Cuts the extent to the hoop plus 200 model units on each side; without a selected hoop it stays
// as it is. For a hoop 1000 wide, x is limited to -200..1200. An extent lying wholly outside comes
// out with its limits crossed, and callers test isEmpty() afterwards.
void CUICEbyDrawer::clampExtentToHoop(CUICEbyExtent& extent) const
{
    if (m_hoop.isNull() || !m_hoop->hasHoop()) return;
    std::int32_t w = 0;
    std::int32_t h = 0;
    m_hoop->getSelectedHoopSize(w, h);
    extent.right = std::min(extent.right, w + 200);
    extent.left = std::max(extent.left, -200);
    extent.maxY = std::min(extent.maxY, h + 200);
    extent.minY = std::max(extent.minY, -200);
}

// Needs an attached design; computeMapping() uses it as the centre when there is no hoop to give a
// position.
void CUICEbyDrawer::currentDesignCentre(std::int32_t& x, std::int32_t& y) const
{
    const CUICEbyExtent extent = m_design->getDesignExtent(m_design->getSelectedDesign());
    x = extent.centreX();
    y = extent.centreY();
}

bool CUICEbyDrawer::computeMapping(PegThing* widget, CUICEbyViewMapping& mapping)
{
    QEL_ASSERT(widget != nullptr);
    if (!hasDesign("computeMapping")) return false;
    for (const auto& [name, view] : m_views) {
        // An attached named view wins over everything below, so mode, style bits and margins play
        // no part for its widget.
        if (view->copyMappingIfAttached(widget, mapping)) return true;
    }
    const SMargins m = marginsOf(widget, modeOf(widget), notFit());
    const std::int32_t mode = modeOf(widget);
    const PegRect& client = widget->mClient;
    const std::int32_t l = client.wLeft, t = client.wTop, r = client.wRight, b = client.wBottom;
    const bool hoopSelected = !m_hoop.isNull() && m_hoop->hasHoop();
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (hoopSelected) m_hoop->getSelectedHoopSize(w, h);
    const auto fitted = [&](const CUICEbyExtent& extent) { mapping.fit(extent, l + m.side, t + m.top, r - m.side, b - m.bottom, true); };
    const auto centred = [&](std::int32_t screenSpan, std::int32_t modelSpan, std::int32_t sx, std::int32_t sy, std::int32_t mx,
                             std::int32_t my) {
        // Both axes get the same two spans, which keeps the proportions. The scale is screenSpan
        // pixels for modelSpan model units, and the model centre lands on the screen centre.
        mapping.setScreenSpanX(screenSpan);
        mapping.setScreenSpanY(screenSpan);
        mapping.setModelSpanX(modelSpan);
        mapping.setModelSpanY(modelSpan);
        mapping.setScreenCenterX(sx);
        mapping.setScreenCenterY(sy);
        mapping.setModelCenterX(mx);
        mapping.setModelCenterY(my);
    };
    const std::int32_t cx = (l + r) / 2;
    const std::int32_t cy = (t + b) / 2;
    switch (mode) {
    case 0:
    case 8:
        if (!hoopSelected) return false;
        // Model y grows upwards, so the hoop's y = h goes to the top edge of the widget and y = 0
        // to the bottom.
        mapping.fit(0, h, w, 0, l + m.side, t + m.top, r - m.side, b - m.bottom, true);
        return true;
    case 7:
        if (!hoopSelected) return false;
        mapping.fitRotated(0, h, w, 0, l + m.side, t + m.top, r - m.side, b - m.bottom, true);
        return true;
    case 1:
    case 5: {
        CUICEbyExtent extent = m_design->getDesignExtent(mode == 1 ? m_design->getSelectedDesign() : nullptr);
        if (drawerHasStyle(widget, kStyleBorderRepeat)) {
            if (extent.isEmpty()) return false;
            // Half a design height is added above and below to show parts of the neighbouring
            // repeats: y from 0 to 400 becomes -200 to 600. The hoop limit is left out here, as it
            // could cut those parts off.
            const std::int32_t u = (extent.maxY - extent.minY) / 2;
            extent.maxY += u;
            extent.minY -= u;
        } else {
            clampExtentToHoop(extent);
            if (extent.isEmpty()) return false;
        }
        fitted(extent);
        return true;
    }
    case 2: {
        UEPI::IStopLayer* layer = m_design->getCurrentStopLayer();
        // Without a current stop layer the extent stays empty and the widget shows nothing.
        CUICEbyExtent extent = layer != nullptr ? m_design->getStopLayerExtent(layer) : CUICEbyExtent{};
        clampExtentToHoop(extent);
        if (extent.isEmpty()) return false;
        fitted(extent);
        return true;
    }
    case 3: {
        // Enlarged view: 4 pixels for 3 model units in widgets up to 250 pixels wide, 10 pixels
        // for 3 units in wider ones.
        const std::int32_t span = client.Width() <= 250 ? 4 : 10;
        std::int32_t mx = 0;
        std::int32_t my = 0;
        if (!m_hoop.isNull()) m_hoop->getPosition(mx, my);
        else currentDesignCentre(mx, my);
        centred(span, 3, cx, cy, mx, my);
        return true;
    }
    case 4: {
        std::int32_t mx = 0;
        std::int32_t my = 0;
        // The first match decides the centre: end point, start point, hoop position, then the
        // middle of the selected design.
        if (drawerHasStyle(widget, kStyleBorderEnd)) m_design->getEndPosition(mx, my);
        else if (drawerHasStyle(widget, kStyleBorderStart)) m_design->getStartPosition(mx, my);
        else if (!m_hoop.isNull()) m_hoop->getPosition(mx, my);
        else currentDesignCentre(mx, my);
        centred(1, drawerDisplayHeight() <= 320 ? 3 : 1, cx, cy, mx, my);
        return true;
    }
    case 6:
        // The pan offset is in pixels and moves the screen centre, while the model centre stays
        // put. At 1 pixel for 2 units, a pan of 10 pixels shifts the view by 20 model units.
        centred(1, drawerDisplayHeight() <= 320 ? 4 : 2, cx + m_panOffsetX, cy + m_panOffsetY, m_zoomCenterX, m_zoomCenterY);
        return true;
    default: return false;
    }
}

// Painting ---------------------------------------------------------------------------------

void CUICEbyDrawer::drawHoop(PegThing* widget, const CUICEbyViewMapping& mapping, std::int32_t pass) const
{
    m_hoop->drawOutline(widget, drawerViewOf(mapping), pass);
}

// Draws a black cross between white lines, so that it shows on dark and light stitches alike, with
// a circle around it reaching 12 pixels from the point. Black comes last; otherwise the white
// lines of one arm would cut through the other.
void CUICEbyDrawer::drawMarker(std::int32_t x, std::int32_t y, PegThing* widget) const
{
    const std::int32_t s = kMarkerHalf;
    widget->Line(x - 1, y - s, x - 1, y + s, kDrawerWhite, 1);
    widget->Line(x + 1, y - s, x + 1, y + s, kDrawerWhite, 1);
    widget->Line(x - s, y - 1, x + s, y - 1, kDrawerWhite, 1);
    widget->Line(x - s, y + 1, x + s, y + 1, kDrawerWhite, 1);
    widget->Line(x, y - s, x, y + s, kDrawerBlack, 1);
    widget->Line(x - s, y, x + s, y, kDrawerBlack, 1);
    const PegRect square(x - s, y - s, x + s, y + s);
    const PegColor brush(kDrawerBlack, kDrawerBlack, 0);
    if (UIF::CUIFWidget::isWidget(widget)) static_cast<UIF::CUIFWidget*>(widget)->drawScreenPrimitive(square, brush, 2);
    else widget->Ellipse(square, brush, 2);
}

void CUICEbyDrawer::draw(PegThing* widget)
{
    QEL_ASSERT(widget != nullptr);
    if (!hasDesign("draw")) return;
    const bool notFitting = notFit();
    CUICEbyViewMapping p;
    if (!computeMapping(widget, p)) return;
    CUICEbyCombinedDesign& design = *m_design.get();
    const bool withHoop = !m_hoop.isNull();
    // Pass 0 of the hoop goes under the design; the second pass further down goes over it.
    if (withHoop && drawerHasStyle(widget, kStyleHoop)) drawHoop(widget, p, 0);

    // During a drag the cache is bypassed, because moveDesign() changes the design or the pan
    // offset with each step.
    const bool useCache = drawerHasStyle(widget, kStyleUseCache) && !m_moving;
    std::int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    design.getStartPosition(startX, startY);
    design.getEndPosition(endX, endY);
    if (!drawerHasStyle(widget, kStyleBorderRepeat)) {
        design.draw(widget, p, useCache, false, true);
    } else if (drawerHasStyle(widget, kStyleBorderEnd) && withHoop) {
        std::int32_t w = 0, h = 0;
        m_hoop->getSelectedHoopSize(w, h);
        std::int32_t x = 0, y = h;
        // The hoop's top edge must be converted before the centre is changed, since toScreen()
        // reads that same mapping. Afterwards the height of the end point lies 35 pixels below
        // that edge, and the shifted mapping also serves the layers drawn later.
        p.toScreen(x, y);
        p.setScreenCenterY(y + 35);
        p.setModelCenterY(endY);
        design.draw(widget, p, useCache, false, true);
    } else {
        CUICEbyViewMapping q = p;
        std::int32_t sx = startX, sy = startY;
        p.toScreen(sx, sy);
        // Pins the end point of this copy to the place where the main copy starts, which gives the
        // preceding repeat. With start y 0 and end y 400, the copy is drawn 400 units lower.
        q.setScreenCenterX(sx);
        q.setScreenCenterY(sy);
        q.setModelCenterX(endX);
        q.setModelCenterY(endY);
        design.draw(widget, q, useCache, true, true);
        design.draw(widget, p, useCache, false, true);
        if (!drawerHasStyle(widget, kStyleBorderStart)) {
            std::int32_t ex = endX, ey = endY;
            p.toScreen(ex, ey);
            // The reverse for the following repeat: its start point is pinned to the end of the
            // main copy, so in the same example it lies 400 units higher. Widgets with the border
            // start bit leave it out.
            q.setScreenCenterX(ex);
            q.setScreenCenterY(ey);
            q.setModelCenterX(startX);
            q.setModelCenterY(startY);
            design.draw(widget, q, useCache, false, true);
        }
    }

    if (withHoop) {
        // Pass 2 replaces pass 1 when the design does not fit the hoop. The value was taken at the
        // start of draw(), so it is the same for the whole paint.
        if (drawerHasStyle(widget, kStyleHoop)) drawHoop(widget, p, notFitting ? 2 : 1);
        if (!drawerHasStyle(widget, kStyleNoGrid)) {
            const std::int32_t grid = getGridMode();
            if (grid == 2) m_hoop->drawGrid(widget, drawerViewOf(p));
            if (grid == 1 || grid == 2) m_hoop->drawCrossHair(widget, drawerViewOf(p));
        }
    }
    if (drawerHasStyle(widget, kStyleDesignFrame)) {
        const CUICEbyExtent extent = design.getDesignExtent(design.getSelectedDesign());
        // maxY serves as the top because model y grows upwards. toScreen() overwrites its
        // arguments, so the two corners are converted as separate pairs.
        std::int32_t l = extent.left, t = extent.maxY, r = extent.right, b = extent.minY;
        p.toScreen(l, t);
        p.toScreen(r, b);
        widget->Rectangle(PegRect(l, t, r, b), PegColor(kDrawerBlack, kDrawerBlack, 0), 1);
    }
    if (withHoop && drawerHasStyle(widget, kStylePositionMarker) && !design.isEmpty()) m_hoop->drawPositionMark(widget, drawerViewOf(p));
    if (drawerHasStyle(widget, kStyleBorderEnd)) {
        std::int32_t x = endX, y = endY;
        p.toScreen(x, y);
        drawMarker(x, y, widget);
    }
    if (drawerHasStyle(widget, kStyleBorderStart)) {
        std::int32_t x = startX, y = startY;
        p.toScreen(x, y);
        // The red line marks the x of the end point over the full height, so the sideways offset
        // from the start can be seen. With equal x there is no offset to show. It is drawn before
        // the marker, which stays on top.
        if (!drawerHasStyle(widget, kStyleBorderRepeat) && endX != startX) {
            std::int32_t columnX = endX, columnY = endY;
            p.toScreen(columnX, columnY);
            widget->Line(columnX, widget->mClient.wBottom, columnX, widget->mClient.wTop, kDrawerRed, 2);
        }
        drawMarker(x, y, widget);
    }
    if (drawerHasStyle(widget, kStyleVisibleArea) && !s_visibleArea.isEmpty()) {
        std::int32_t l = s_visibleArea.left, t = s_visibleArea.maxY, r = s_visibleArea.right, b = s_visibleArea.minY;
        p.toScreen(l, t);
        p.toScreen(r, b);
        widget->Rectangle(PegRect(l, t, r, b), PegColor(kDrawerRed, kDrawerRed, 0), 2);
    }
}

// Touch ------------------------------------------------------------------------------------

void CUICEbyDrawer::moveDesign(PegThing* widget, std::int32_t dx, std::int32_t dy)
{
    // Set before the mapping is computed, because computeMapping() reaches notFit() and should
    // already use the margins of a drag.
    m_moving = true;
    if (!m_design.isNull()) m_design->setArtisticView(false);
    // With pan active the drag shifts only the view and the design keeps its position. This path
    // needs neither a design nor a mapping.
    if (isPanEnabled()) {
        m_panOffsetX = drawerClampedPan(m_panOffsetX, dx);
        m_panOffsetY = drawerClampedPan(m_panOffsetY, dy);
        notifyPresentation();
        return;
    }
    CUICEbyViewMapping mapping;
    if (m_design.isNull() || !computeMapping(widget, mapping)) return;
    // Converting both (0, 0) and (dx, dy) and subtracting cancels the centre of the mapping and
    // leaves scale and direction. At 4 pixels for 3 units, a drag of 8 pixels moves the design by
    // 6 units.
    std::int32_t x0 = 0, y0 = 0, x1 = dx, y1 = dy;
    mapping.toModel(x0, y0);
    mapping.toModel(x1, y1);
    // In an enlarged view a short drag can amount to less than one whole model unit; there is then
    // nothing to apply.
    if (x1 == x0 && y1 == y0) return;
    m_design->applyTransformation(CUICEbyCombinedDesign::kMoveBy, static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
}

std::int32_t CUICEbyDrawer::stitchRadius(const CUICEbyViewMapping& mapping)
{
    const std::int32_t pixels = UIF::CUIFAnimatedGifProvider::isLargeScreen() ? 20 : 12;
    const std::int32_t span = mapping.getScreenSpanX() == 0 ? 1 : mapping.getScreenSpanX();
    // Multiplying before dividing keeps the precision of the whole-number result. With 12 pixels
    // and 3 units for 4 pixels the radius is 3 * 12 / 4 = 9 units; on a large screen it is 15. A
    // zero span counts as 1 to avoid dividing by zero.
    return mapping.getModelSpanX() * pixels / span;
}

void CUICEbyDrawer::selectStitch(PegThing* widget, std::int32_t x, std::int32_t y)
{
    CUICEbyViewMapping mapping;
    if (m_design.isNull() || !computeMapping(widget, mapping)) return;
    // The artistic view stays off after the pick until a pointer release turns it on again in
    // receive().
    m_design->setArtisticView(false);
    // From here on x and y are model coordinates, the same unit as the radius passed with them.
    mapping.toModel(x, y);
    m_design->selectNearestStitch(x, y, stitchRadius(mapping));
}

void CUICEbyDrawer::selectBorderRefEndPoint(PegThing* widget, std::int32_t x, std::int32_t y)
{
    CUICEbyViewMapping mapping;
    if (m_design.isNull() || !computeMapping(widget, mapping)) return;
    // The touch is converted in place, so the design gets the point in model units. Without a
    // mapping the method has already returned and the reference point stays as it was.
    mapping.toModel(x, y);
    m_design->setEndOffset(x, y, false);
}

void CUICEbyDrawer::selectBorderRefStartPoint(PegThing* widget, std::int32_t x, std::int32_t y)
{
    CUICEbyViewMapping mapping;
    // The same steps as for the end point; a widget that shows nothing has no mapping, so a touch
    // on it changes nothing.
    if (m_design.isNull() || !computeMapping(widget, mapping)) return;
    mapping.toModel(x, y);
    m_design->setStartOffset(x, y, false);
}

}  // namespace UICEby
