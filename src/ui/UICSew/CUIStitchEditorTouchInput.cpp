#include "ui/UICSew/CUIStitchEditorTouchInput.h"

#include <cstdlib>

#include "ui/UICSew/CStitchMapping.h"

namespace UICSew {

CUIStitchEditor::CTouchInput::CTouchInput(CUIStitchEditor& editor) : m_editor(editor), m_touchMode(new CModelTouchMode)
{
}

void CUIStitchEditor::CTouchInput::onPosition(CStitchMapping& mapping, std::int32_t x, std::int32_t y, std::int32_t dx,
                                              std::int32_t dy, bool pressed)
{
    if (m_editor.isPlaying()) return;
    std::int32_t tx = x, ty = y;
    mapping.toModel(tx, ty);
    if (!pressed) {
        release();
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
    const int mode = m_touchMode->getMode();
    if (mode == MODE_PLACE || mode == MODE_FREEHAND) {
        if (CStitchPoint* current = m_editor.getCurrent()) {
            std::int32_t cx = current->x, cy = current->y;
            mapping.toScreen(cx, cy);
            if (std::abs(px - cx) < kSnapPixels) tx = current->x;
            if (std::abs(py - cy) < kSnapPixels) ty = current->y;
        }
        m_editor.markAnchor(false);
        tx = m_editor.clampToWidth(tx);
        m_editor.snapToGrid(tx, ty);
        const bool triple = m_editor.getCurrent() != nullptr && m_editor.getCurrent()->hasFlag(CStitchPoint::kTriple);
        m_editor.appendPoint(tx, ty)->setFlag(CStitchPoint::kTriple, triple);
        m_editor.trimToMaxPoints();
    } else if (mode == MODE_SELECT) {
        m_editor.selectPoint(m_editor.findNearestPoint(tx, ty));
    }
}

void CUIStitchEditor::CTouchInput::drag(CStitchMapping& mapping, std::int32_t dx, std::int32_t dy, std::int32_t tx,
                                        std::int32_t ty)
{
    switch (m_touchMode->getMode()) {
    case MODE_PLACE:
        // The placed point follows the finger.
        m_editor.executeAction(ACTION_DELETE);
        m_editor.snapToGrid(tx, ty);
        m_editor.appendPoint(tx, ty);
        m_editor.trimToMaxPoints();
        break;
    case MODE_FREEHAND:
        m_editor.markAnchor(true);
        m_editor.addFreehandPoint(tx, ty);
        m_startX = tx;
        m_startY = ty;
        break;
    case MODE_PAN:
        mapping.setDstCenterY(mapping.getDstCenterY() + dy);
        if (m_editor.getWidthLock()->getValue() == 0) mapping.setDstCenterX(mapping.getDstCenterX() + dx);
        break;
    case MODE_SELECT:
        if (m_editor.getCurrent() != nullptr) {
            m_editor.moveSelection(m_editor.collectSelection(), tx - m_startX, ty - m_startY);
            m_startX = tx;
            m_startY = ty;
        }
        break;
    default: break;
    }
}

void CUIStitchEditor::CTouchInput::release()
{
    const int mode = m_touchMode->getMode();
    if (m_state == 2 && mode == MODE_FREEHAND) m_editor.simplifyStroke(m_editor.collectSelection());
    if (m_state == 2 && mode == MODE_SELECT) m_editor.snapSelection(m_editor.collectSelection());
    if (m_state != 0 && mode != MODE_PAN) m_editor.recordUndoStep();
    m_state = 0;
}

}  // namespace UICSew
