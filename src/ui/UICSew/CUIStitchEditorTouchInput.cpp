/*
 * Turns pointer events on the stitch view into edits of the editor's points. An event is first
 * converted from pixels to model units, then run through m_state: 0 is no touch, 1 a touch that
 * has not moved far, 2 a drag. The touch mode decides what the press and the drag do, and the
 * release tidies the result and records the undo step.
 */
#include "ui/UICSew/CUIStitchEditorTouchInput.h"

#include <algorithm>
#include <cstdlib>

#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewStitchView.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSew {

CUIStitchEditor::CTouchInput::CTouchInput(CUIStitchEditor& editor) : m_editor(&editor), m_touchMode(new CModelTouchMode)
{
}

void CUIStitchEditor::CTouchInput::onPointer(PegThing* thing, const UIF::CUIFPointerEvent& event)
{
    auto* widget = dynamic_cast<UIF::CUIFWidget*>(thing);
    CUICSewStitchView* view = widget != nullptr ? CUICSewStitchView::find(widget->getStyleName()) : nullptr;
    if (view == nullptr || m_editor == nullptr) return;
    // Kept just for this call so that drag can repaint the widget; a direct call of onPosition
    // leaves it null and nothing is invalidated.
    m_widget = widget;
    onPosition(view->getMapping(), event.x, event.y, event.dx, event.dy, event.pressed);
    m_widget = nullptr;
}

void CUIStitchEditor::CTouchInput::onPosition(CStitchMapping& mapping, std::int32_t x, std::int32_t y, std::int32_t dx,
                                              std::int32_t dy, bool pressed)
{
    if (m_editor == nullptr || m_editor->isPlaying()) return;
    std::int32_t tx = x, ty = y;
    mapping.toModel(tx, ty);
    if (!pressed) {
        lift();
        return;
    }
    if (m_state == 0) {
        m_state = 1;
        m_startX = tx;
        m_startY = ty;
        m_startScreenX = x;
        m_startScreenY = y;
        touchDown(mapping, x, y, tx, ty);
    } else if (m_state == 1) {
        // Five pixels still count as a tap: from x 100, 105 stays in state 1 and 106 starts the
        // drag. That event only changes the state; editing begins with the next one.
        if ((dx != 0 || dy != 0) &&
            (std::abs(x - m_startScreenX) > kTapPixels || std::abs(y - m_startScreenY) > kTapPixels)) {
            m_state = 2;
        }
    } else {
        drag(mapping, dx, dy, tx, ty);
    }
}

void CUIStitchEditor::CTouchInput::touchDown(CStitchMapping& mapping, std::int32_t px, std::int32_t py, std::int32_t tx,
                                             std::int32_t ty)
{
    CUIStitchEditor& editor = *m_editor;
    const int mode = m_touchMode->getMode();
    if (mode == MODE_PLACE || mode == MODE_FREEHAND) {
        if (CStitchPoint* current = editor.getCurrent()) {
            std::int32_t cx = current->x, cy = current->y;
            mapping.toScreen(cx, cy);
            // Each axis snaps alone, in pixels, so the reach is the same at any scale: 7 away
            // snaps, 8 does not. The 64-bit difference cannot overflow.
            if (std::abs(std::int64_t(px) - cx) < kSnapPixels) tx = current->x;
            if (std::abs(std::int64_t(py) - cy) < kSnapPixels) ty = current->y;
        }
        editor.markAnchor(false);
        tx = editor.clampToWidth(tx);
        editor.snapToGrid(tx, ty);
        // Read before the append, so the new point takes over the flag of the point that was
        // current until then.
        const bool triple = editor.getCurrent() != nullptr && editor.getCurrent()->hasFlag(CStitchPoint::kTriple);
        editor.appendPoint(tx, ty)->setFlag(CStitchPoint::kTriple, triple);
        editor.trimToMaxPoints();
    } else if (mode == MODE_SELECT) {
        editor.selectPoint(editor.findNearestPoint(tx, ty));
    }
}

void CUIStitchEditor::CTouchInput::drag(CStitchMapping& mapping, std::int32_t dx, std::int32_t dy, std::int32_t tx,
                                        std::int32_t ty)
{
    CUIStitchEditor& editor = *m_editor;
    switch (m_touchMode->getMode()) {
    case MODE_PLACE:
        // The placed point follows the finger.
        editor.executeAction(ACTION_DELETE);
        editor.snapToGrid(tx, ty);
        editor.appendPoint(tx, ty);
        editor.trimToMaxPoints();
        break;
    case MODE_FREEHAND: {
        editor.markAnchor(true);
        CStitchPoint* added = editor.addFreehandPoint(tx, ty);
        if (m_widget != nullptr) {
            // The new piece of the stroke and the line on to the next point.
            const CStitchPoint* after = added->next != nullptr ? added->next : added;
            std::int32_t ax = added->x, ay = added->y, sx = m_startX, sy = m_startY, nx = after->x, ny = after->y;
            mapping.toScreen(ax, ay);
            mapping.toScreen(sx, sy);
            mapping.toScreen(nx, ny);
            // The bounding box of the three pixel positions, 10 wider on each side: x values 40,
            // 52 and 47 give 30 to 62. It is then cut to the widget's clip.
            const std::int32_t left = std::min({ax, sx, nx}) - 10, right = std::max({ax, sx, nx}) + 10;
            const std::int32_t top = std::min({ay, sy, ny}) - 10, bottom = std::max({ay, sy, ny}) + 10;
            const PegRect clip = m_widget->mClip;
            const PegRect changed(std::max<std::int32_t>(left, clip.wLeft), std::max<std::int32_t>(top, clip.wTop),
                                  std::min<std::int32_t>(right, clip.wRight), std::min<std::int32_t>(bottom, clip.wBottom));
            if (!changed.IsEmpty()) UIF::CUIFWidget::invalidateRect(changed);
        }
        // The next rectangle starts at this point, so it covers just the following piece.
        m_startX = added->x;
        m_startY = added->y;
        break;
    }
    case MODE_PAN:
        mapping.setDstCenterY(mapping.getDstCenterY() + dy);
        if (editor.getWidthLock()->getValue() == 0) mapping.setDstCenterX(mapping.getDstCenterX() + dx);
        if (m_widget != nullptr) m_widget->invalidate(false);
        break;
    case MODE_SELECT:
        if (editor.getCurrent() != nullptr) {
            // Moves by the step since the last event, hence the new start below: from 1000, events
            // at 1200 and 1500 move by 200, then 300.
            editor.moveSelection(editor.collectSelection(), tx - m_startX, ty - m_startY);
            m_startX = tx;
            m_startY = ty;
        }
        break;
    default: break;
    }
}

void CUIStitchEditor::CTouchInput::lift()
{
    CUIStitchEditor& editor = *m_editor;
    const int mode = m_touchMode->getMode();
    // Needs a real drag; a tap leaves the stroke or selection as touchDown made it.
    if (m_state == 2 && mode == MODE_FREEHAND) editor.simplifyStroke(editor.collectSelection());
    if (m_state == 2 && mode == MODE_SELECT) editor.snapSelection(editor.collectSelection());
    // One undo step per touch, taps included; panning changes the mapping, not the points. State 0
    // means a release without a press, which records nothing.
    if (m_state != 0 && mode != MODE_PAN) editor.recordUndoStep();
    m_state = 0;
}

}  // namespace UICSew
