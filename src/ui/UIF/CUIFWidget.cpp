/*
 * Places a widget, picks its look and draws it. A model change arrives in onModelChanged, which
 * collapses, restores or flashes the widget and marks its area; Draw then lets the style hook and
 * after it the model adjust the widget before painting. Frame and content take their look from
 * getCurrentAspect, which maps the state index to an entry of m_aspects and may derive a missing
 * disabled one. Positions are kept relative to the parent's client area and turned into the real
 * rectangle by updatePosition.
 */
#include "ui/UIF/CUIFWidget.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegScreen.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFNumericValueProvider.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UIF {

namespace {

// One hook for all widgets, held without ownership: whoever sets it must clear it before
// destroying it.
IUIFVisualStyleHook* s_styleHook = nullptr;

constexpr int kSharedAspects = 10;

// These states are 1, 3 and 5, and each has its enabled counterpart at index - 1; getAspect relies
// on that numbering.
bool isDerived(std::int32_t index)
{
    return index == CUIFWidget::kDisabled || index == CUIFWidget::kSelectedDisabled || index == CUIFWidget::kActiveDisabled;
}

// With its alpha: the screen lets that much of what lies below show through.
COLORVAL widgetRgbOf(const CUIFColor& colour)
{
    return colour.getValue();
}

}  // namespace

CUIFWidget::CUIFWidget(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : PegThing(id, style),
      m_height(static_cast<std::int16_t>(height)),
      m_x(static_cast<std::int16_t>(x)),
      m_y(static_cast<std::int16_t>(y)),
      m_width(static_cast<std::int16_t>(width))
{
    updatePosition();
    Type(kWidgetType);
}

// Aspects and click actions are shared with the source, so a change to a shared aspect shows in
// both widgets. Style name, flash time, fixed bitmap and the other callback lists are not taken
// over and start at their defaults.
CUIFWidget::CUIFWidget(const CUIFWidget& source)
    : PegThing(source.Id(), source.Style()),
      CUIFModelCB(),
      IUIFBitmapCB(),
      m_absorbsPointer(source.m_absorbsPointer),
      m_height(source.m_height),
      m_helpTopic(source.m_helpTopic),
      m_x(source.m_x),
      m_y(source.m_y),
      m_step(source.m_step),
      m_width(source.m_width)
{
    // A copy starts outside the tree: it is not shown and holds no capture.
    AddStatus(source.GetStatus() & ~(PSF_VISIBLE | PSF_OWNS_POINTER));
    SetSignals(source.GetSignals());
    // Indices the source lacks yield null, which setAspect ignores.
    for (std::int32_t index = 0; index < kSharedAspects; ++index) setAspect(source.findAspect(index));
    for (const auto& action : source.m_clickActions) addClickAction(action.get());
    updatePosition();
    Type(kWidgetType);
    for (PegThing* child = source.First(); child; child = child->Next()) {
        if (!isWidget(child)) continue;
        // Children that are not widgets are left out, as is one whose clone() returns null;
        // appending keeps the order of the rest.
        if (CUIFWidget* copy = static_cast<CUIFWidget*>(child)->clone()) AddToEnd(copy, false);
    }
}

CUIFWidget::~CUIFWidget()
{
    // The lists and the aspects release their entries with the members.
    if (!m_timedAction.isNull()) stopTimedAction();
}

void CUIFWidget::centerIn(PegThing* thing)
{
    if (!thing) return;
    // A widget larger than the thing gets a negative offset and sticks out on both sides: (100 -
    // 140) / 2 = -20. The offset is relative to the thing's client area, so updatePosition gives
    // the same place only if the thing is the parent.
    m_x = static_cast<std::int16_t>((thing->mClient.Width() - m_width) / 2);
    m_y = static_cast<std::int16_t>((thing->mClient.Height() - m_height) / 2);
    Resize(PegRect::Sized(thing->mClient.wLeft + m_x, thing->mClient.wTop + m_y, m_width, m_height));
}

// Stores the offset only; the rectangle follows at the next updatePosition.
void CUIFWidget::setPosition(PegPoint point)
{
    m_x = point.x;
    m_y = point.y;
}

void CUIFWidget::updatePosition()
{
    PegRect rect = PegRect::Sized(m_x, m_y, m_width, m_height);
    // Without a parent, as during construction, the offset is used as it stands. With a parent
    // client area starting at 100, an m_x of 10 gives a left edge of 110.
    if (PegThing* parent = Parent()) rect.Shift(parent->mClient.wLeft, parent->mClient.wTop);
    Resize(rect);
}

// Aspects

CUIFVisualAspect* CUIFWidget::findAspect(std::int32_t stateIndex) const
{
    for (const auto& aspect : m_aspects) {
        if (aspect->getStateIndex() == stateIndex) return aspect.get();
    }
    return nullptr;
}

// Keeps at most one aspect per state index, replacing the old holder of the index.
void CUIFWidget::setAspect(CUIFVisualAspect* aspect)
{
    if (!aspect) return;
    const std::int32_t index = aspect->getStateIndex();
    for (auto it = m_aspects.begin(); it != m_aspects.end(); ++it) {
        if ((*it)->getStateIndex() != index) continue;
        // Setting the same aspect again must stop here: erasing it could drop the last reference,
        // and the line after the loop would then hold a destroyed object.
        if (it->get() == aspect) return;
        m_aspects.erase(it);
        break;
    }
    m_aspects.emplace_back(aspect);
}

// Derives a disabled look once and stores it, so later calls return the stored aspect instead of
// deriving it afresh from the base. For index 3 the base is 2; if the base is missing, or the
// index is not a disabled one, a bare aspect is made.
CUIFVisualAspect* CUIFWidget::getAspect(std::int32_t stateIndex)
{
    if (CUIFVisualAspect* found = findAspect(stateIndex)) return found;
    CUIFVisualAspect* made = nullptr;
    const CUIFVisualAspect* base = isDerived(stateIndex) ? findAspect(stateIndex - 1) : nullptr;
    if (base) {
        made = new CUIFVisualAspect(*base);
        // The copy still carries the base's index. It must be changed before setAspect, which
        // would otherwise replace the base with the copy.
        made->setStateIndex(stateIndex);
        if (made->frameStyle() == 4) made->frameStyle() = 5;
        if (CUIFBitmapDescriptor* back = made->getBackBitmap()) back->setDrawMode(2);
        if (CUIFBitmapDescriptor* content = made->getContentBitmap()) content->setDrawMode(2);
        // Only plain disabled marks the fill as not enabled; states 3 and 5 keep the fill as
        // copied.
        if (stateIndex == kDisabled) made->fillColor().setEnabled(false);
    } else {
        made = new CUIFVisualAspect(stateIndex);
    }
    setAspect(made);
    return made;
}

CUIFVisualAspect* CUIFWidget::getCurrentAspect()
{
    const std::int32_t index = getStateIndex();
    CUIFVisualAspect* aspect = findAspect(index);
    // A missing disabled aspect is always made here, so the fallbacks below serve only the enabled
    // states.
    if (!aspect && isDerived(index)) aspect = getAspect(index);
    // The selected look stands in only for a widget that is not active: an active widget
    // without its own look shows the normal one.
    if (!aspect && isSelected() && !isActive()) aspect = findAspect(kSelected);
    if (!aspect) aspect = findAspect(kNormal);
    // Null when the widget has no normal aspect either; callers have to check.
    return aspect;
}

void CUIFWidget::setLabelText(IUIFTextProvider* provider)
{
    // Reaches only the aspects present now; one added later does not get this provider from here.
    for (const auto& aspect : m_aspects) aspect->labelText()->setText(provider);
}

void CUIFWidget::setValueText(IUIFTextProvider* provider)
{
    for (const auto& aspect : m_aspects) aspect->valueText()->setText(provider);
}

void CUIFWidget::setFlashTime(std::int32_t ms)
{
    // A running flash is stored as a negative time, so setting 500 while -500 is stored is not
    // taken as "no change": it stops the timer and ends the active look.
    if (ms == m_flashTime) return;
    KillTimer(kTimerFlash);
    m_flashTime = ms;
}

void CUIFWidget::setVisualStyleRegistry(IUIFVisualStyleHook* registry)
{
    s_styleHook = registry;
}

IUIFVisualStyleHook* CUIFWidget::getVisualStyleRegistry()
{
    return s_styleHook;
}

// State

std::int32_t CUIFWidget::getStateIndex()
{
    // Without this test a widget with no model would come out as disabled, because isEnabled is
    // false without one.
    if (!getPresentationModel()) return kNormal;
    const bool enabled = isEnabled();
    // Active goes before selected, so a widget that is both reports 4 or 5. This version does not
    // report kPressed.
    if (isActive()) return enabled ? kActive : kActiveDisabled;
    if (isSelected()) return enabled ? kSelected : kSelectedDisabled;
    return enabled ? kNormal : kDisabled;
}

const char* CUIFWidget::getHelpTopic()
{
    if (m_helpTopic) return m_helpTopic;
    CUIFPresentationModel* model = getPresentationModel();
    return model ? model->getHelpTopic() : nullptr;
}

bool CUIFWidget::isActive()
{
    // A negative flash time means a flash is running; it shows the active look even if the model
    // is not active.
    if (m_flashTime < 0) return true;
    CUIFPresentationModel* model = getPresentationModel();
    return model && model->isActive();
}

bool CUIFWidget::isEnabled()
{
    CUIFPresentationModel* model = getPresentationModel();
    return model && model->isEnabled();
}

bool CUIFWidget::isSelected()
{
    CUIFPresentationModel* model = getPresentationModel();
    return model && model->isSelected();
}

bool CUIFWidget::isVisible()
{
    CUIFPresentationModel* model = getPresentationModel();
    // No model means not visible, and then Draw paints nothing.
    return model && model->isVisible();
}

bool CUIFWidget::hasNoFill()
{
    CUIFVisualAspect* aspect = getCurrentAspect();
    return aspect && aspect->hasNoFill();
}

bool CUIFWidget::isEmpty()
{
    CUIFVisualAspect* aspect = getCurrentAspect();
    if (!aspect) return true;
    // A child makes the widget non-empty, whatever the aspect says.
    if (First() || !aspect->isEmpty()) return false;
    const CUIFTextDescriptor* value = aspect->getValueText();
    CUIFPresentationModel* model = getPresentationModel();
    // An aspect that counts as empty can still show a value: the text colour must be set and the
    // model must supply a text or a number.
    if (value && value->textColor().isSet() && model && (model->getValueTextProvider() || model->getNumericValueProvider()))
        return false;
    return true;
}

CUIFColor CUIFWidget::inheritedFillColor()
{
    // The walk ends at the first ancestor that is not a widget, even if widgets lie above it.
    for (PegThing* thing = Parent(); isWidget(thing); thing = thing->Parent()) {
        CUIFVisualAspect* aspect = static_cast<CUIFWidget*>(thing)->getCurrentAspect();
        if (aspect && aspect->fillColor().isSet()) return aspect->fillColor();
    }
    return CUIFColor();
}

bool CUIFWidget::overlapsEarlierSibling() const
{
    if (!Parent()) return false;
    // Only siblings before this one in the child list are compared, so the first child gets false.
    for (PegThing* sibling = Parent()->First(); sibling && sibling != this; sibling = sibling->Next()) {
        if (sibling->mReal.Overlap(mReal)) return true;
    }
    return false;
}

bool CUIFWidget::isInPresentation() const
{
    if (StatusIs(PSF_VISIBLE)) return true;
    for (PegThing* thing = Parent(); thing; thing = thing->Parent()) {
        if (thing == Presentation()) return true;
    }
    return false;
}

bool CUIFWidget::allowsPlayPause() const
{
    if (!m_styleName) return true;
    const std::string_view name(m_styleName);
    return name != "_background" && name != "_noPlayPauseDecoration";
}

// Level 0 frees this widget's aspects, level 1 also those of its widget descendants, and level 2
// goes to the loadable bitmap provider instead and touches no aspect. Other levels do nothing.
void CUIFWidget::freeResources(int level)
{
    if (level == 2) {
        CUIFLoadableBitmapProvider::freeAll();
        return;
    }
    if (level == 1) {
        for (PegThing* child = First(); child; child = child->Next()) {
            if (isWidget(child)) static_cast<CUIFWidget*>(child)->freeResources(1);
        }
    } else if (level != 0) {
        return;
    }
    for (const auto& aspect : m_aspects) aspect->freeResources();
}

// Invalidation and the model

void CUIFWidget::invalidateRect(const PegRect& rect)
{
    CUIFPendingArea::invalidateRect(rect);
}

void CUIFWidget::flushInvalidArea()
{
    CUIFPendingArea::flushInvalidArea();
}

void CUIFWidget::invalidate(bool now)
{
    if (!StatusIs(PSF_VISIBLE) || !isVisible()) return;
    // A request for an immediate redraw is honoured only when nothing is pending; otherwise the
    // area joins the pending one and is drawn with it.
    if (!now || CUIFPendingArea::isPending()) {
        invalidateRect(mClip);
        return;
    }
    if (PegPresentationManager* presentation = Presentation()) presentation->Redraw(mClip);
}

void CUIFWidget::collapse()
{
    m_collapsed = true;
    // Edges are inclusive, so a right edge one less than the left means empty: a corner at 10, 20
    // gives right 9 and bottom 19. m_width and m_height keep the full size for the way back.
    Resize(PegRect(mReal.wLeft, mReal.wTop, mReal.wLeft - 1, mReal.wTop - 1));
}

void CUIFWidget::onModelChanged()
{
    if (!StatusIs(PSF_VISIBLE)) return;
    if (isVisible()) {
        if (m_flashTime != 0) {
            KillTimer(kTimerFlash);
            // Each change restarts the flash. abs() recovers the time when one is already running:
            // 500 or -500 both give 10 ticks, and -500 is stored to mark it as running.
            const std::int32_t t = std::abs(m_flashTime);
            SetTimer(kTimerFlash, t / kTickMs, t / kTickMs);
            m_flashTime = -t;
        }
        if (m_collapsed) {
            m_collapsed = false;
            // collapse() kept the top-left corner, so the widget returns to the same place at its
            // stored size. The show actions run after this and find it at that size.
            Resize(PegRect::Sized(mReal.wLeft, mReal.wTop, m_width, m_height));
            if (StatusIs(PSF_VISIBLE)) {
                runShowActions();
                invalidateRect(mClip);
            }
            return;
        }
    } else {
        if (!m_collapsed) {
            // The area must be copied before collapse() empties the rectangle, or the place the
            // widget leaves would not be repainted.
            const PegRect area = mClip;
            collapse();
            if (StatusIs(PSF_VISIBLE)) {
                runHideActions();
                invalidateRect(area);
            }
            return;
        }
        // The model changed but still says invisible: the rectangle must still be empty, and the
        // invalidate below returns without doing anything.
        QEL_ASSERT(mReal.wBottom < mReal.wTop);
    }
    invalidate(false);
}

// Drawing

void CUIFWidget::Draw()
{
    BeginDraw();
    if (StatusIs(PSF_VISIBLE) && isVisible()) {
        // A fixed bitmap replaces the whole drawing, children included, and the style hook and the
        // model are not asked. EndDraw is called here because this return skips the one at the
        // end.
        if (m_fixedBitmap) {
            Bitmap(PegPoint{mClient.wLeft, mClient.wTop}, m_fixedBitmap);
            EndDraw();
            return;
        }
        // The order matters: the model comes after the style and can override it, and both must
        // finish before drawFrame reads the aspect.
        if (s_styleHook) s_styleHook->applyStyles(this);
        if (CUIFPresentationModel* model = getPresentationModel()) model->customizeWidget(this);
        drawFrame();
        drawContent();
        DrawChildren();
        drawOverlay();
    }
    EndDraw();
}

void CUIFWidget::drawScreenPrimitive(const PegRect& rect, const PegColor& brush, int width)
{
    // This draws an ellipse within the rectangle; drawFrame uses it for frame style 8.
    Ellipse(rect, brush, width);
}

void CUIFWidget::drawBitmapText(PegPoint point, const char* text, const CUIFColor& colour, const PegFont* font)
{
    DrawText(point, text, PegColor(widgetRgbOf(colour), widgetRgbOf(colour), CF_NONE), font);
}

void CUIFWidget::drawCutCorners(const PegColor& brush)
{
    const int l = mReal.wLeft, t = mReal.wTop, r = mReal.wRight, b = mReal.wBottom;
    if (brush.uFlags != 0) {
        // The fill goes first, one pixel inside, so the outline lies on top. With the widget's
        // corner at 0, 0 the fill starts at 1, 1, which is on the diagonal from 2, 0 to 0, 2.
        PegRect inner = mReal.Shrunk(1);
        // A very small widget has nothing left after shrinking. For edges 0 to 1 both ways this
        // fills the single pixel 0, 0 instead.
        if (inner.IsEmpty()) inner = PegRect(l, t, std::max(l, r - 1), std::max(t, b - 1));
        Rectangle(inner, PegColor(brush.uBackground, brush.uBackground, brush.uFlags), 0);
    }
    const COLORVAL c = brush.uForeground;
    // Each row is x1, y1, x2, y2. The corners are cut by two pixels: for a widget from 0, 0 to 20,
    // 10 the last diagonal runs from 2, 10 to 0, 8.
    const int lines[8][4] = {{r - 3, t, l + 2, t},     {l + 2, t, l, t + 2},     {l, t + 2, l, b - 3}, {r - 2, t, r, t + 2},
                             {r, t + 2, r, b - 2},     {r, b - 2, r - 2, b},     {r - 2, b, l + 2, b}, {l + 2, b, l, b - 2}};
    for (const auto& line : lines) Line(line[0], line[1], line[2], line[3], c, 1);
}

void CUIFWidget::drawFrame()
{
    CUIFVisualAspect* aspect = getCurrentAspect();
    if (!aspect) return;
    const CUIFColor& fill = aspect->fillColor();
    const CUIFColor& frame = aspect->frameColor();
    const std::int32_t style = aspect->frameStyle();
    // Style 1 has no border, style 3 one of two pixels, and the others one pixel; an unset frame
    // colour removes it in every case.
    int width = style == 1 ? 0 : style == 3 ? 2 : 1;
    if (!frame.isSet()) width = 0;
    const std::uint16_t flags = fill.isSet() ? fill.getFillFlags() : 0;
    if (!fill.isSet() && !frame.isSet()) return;
    PegColor brush(widgetRgbOf(frame), widgetRgbOf(fill), flags);
    if (style == 7) {
        // The fill stays one pixel inside the edge, so without a frame colour the outline takes
        // the fill colour to complete the shape.
        if (!frame.isSet()) brush.uForeground = widgetRgbOf(fill);
        drawCutCorners(brush);
    } else if (style == 8) {
        drawScreenPrimitive(mReal, brush, width);
    } else {
        Rectangle(mReal, brush, width);
        // With a translucent fill the border is drawn a second time with the fill flags cleared,
        // which puts it alone over the result.
        if (width != 0 && (flags & CF_TRANSLUCENT) && (flags & CF_FILL)) {
            brush.uFlags = 0;
            Rectangle(mReal, brush, width);
        }
    }
}

void CUIFWidget::drawContent()
{
    CUIFVisualAspect* aspect = getCurrentAspect();
    if (!aspect) return;
    PegRect area = mClient;
    // Each step draws in the area the previous one left over. The area and the remaining area are
    // the same object here, so a provider must finish reading the first before it writes the
    // second.
    drawBitmap(this, aspect->getBackBitmap(), nullptr, area, &area);
    drawBehindContent();
    CUIFPresentationModel* model = getPresentationModel();
    MMU::CRcPtr<IUIFBitmapProvider> picture;
    CUIFBitmapDescriptor* content = aspect->getContentBitmap();
    // The model's picture is used only if the aspect has none of its own. The descriptor is
    // fetched again through contentBitmap() because the first call may have given null, and
    // drawBitmap draws nothing without one.
    if (model && (!content || !content->getBitmap())) {
        picture = model->getBitmapProvider();
        content = aspect->contentBitmap();
    }
    drawBitmap(this, content, picture.get(), area, &area);
    picture = nullptr;
    // A label whose colour is not set is skipped and takes no room from the value.
    if (CUIFTextDescriptor* label = aspect->getLabelText(); label && label->textColor().isSet()) {
        MMU::CRcPtr<IUIFTextProvider> text(model ? model->getLabelTextProvider() : nullptr);
        drawText(label, text.get(), nullptr, area, &area);
    }
    if (CUIFTextDescriptor* value = aspect->getValueText(); value && value->textColor().isSet()) {
        MMU::CRcPtr<IUIFTextProvider> text(model ? model->getValueTextProvider() : nullptr);
        // The number is asked for only when the model gives no value text, so a text takes
        // precedence.
        MMU::CRcPtr<IUIFNumericValueProvider> number(model && text.isNull() ? model->getNumericValueProvider() : nullptr);
        drawText(value, text.get(), number.get(), area, &area);
    }
}

void CUIFWidget::drawBitmap(PegThing* thing, CUIFBitmapDescriptor* descriptor, IUIFBitmapProvider* provider,
                            const PegRect& area, PegRect* remaining)
{
    if (!descriptor) return;
    // The descriptor's own picture takes precedence over the provider passed in.
    if (IUIFBitmapProvider* own = descriptor->getBitmap()) provider = own;
    if (!provider) return;
    provider->draw(thing, descriptor->getAlignment(), descriptor->getDrawMode(), area, remaining);
    watch(provider);
}

bool CUIFWidget::isInMotion() const
{
    // The widget itself is tested first, then its widget ancestors, so everything inside a panel
    // that is drawn as a fixed bitmap counts as moving.
    for (const PegThing* thing = this; isWidget(thing); thing = thing->Parent()) {
        if (static_cast<const CUIFWidget*>(thing)->m_fixedBitmap != nullptr) return true;
    }
    return false;
}

}  // namespace UIF
