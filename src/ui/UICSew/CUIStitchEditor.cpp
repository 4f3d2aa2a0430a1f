/*
 * Keeps the stitches being edited as a singly linked chain of points, with a current point and an
 * optional anchor that span the selection. Edits through the distance models move the selection,
 * snap it to the grid and then store a copy of the whole chain as an undo step. notifyAll
 * refreshes the distance models and the size text along with the editor's own listeners;
 * addFreehandPoint, deletePoint and restoreUndoStep do not call it and leave that to the caller. A
 * timer drives playback along the chain, and a combination loaded by the sewing control empties
 * the editor.
 */
#include "ui/UICSew/CUIStitchEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/TCSI/Assertion.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUIStitchEditorDrawer.h"
#include "ui/UICSew/CUIStitchEditorTouchInput.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICSew {

// Ties the registration to the object's life, so the control keeps no callback into an editor that
// is gone. A null control is allowed and means no calls.
class CUIStitchEditor::CSewControlLink : public CUICSewControl::ISewControlCB {
public:
    CSewControlLink(CUIStitchEditor& editor, CUICSewControl* control) : m_editor(editor), m_control(control)
    {
        if (m_control != nullptr) m_control->registerSewControlCB(this, true);
    }
    ~CSewControlLink() override
    {
        if (m_control != nullptr) m_control->registerSewControlCB(this, false);
    }
    void onPatternLoaded(const CConstNodePtr&) override { m_editor.onCombinationLoaded(); }

private:
    CUIStitchEditor& m_editor;
    CUICSewControl* m_control;
};

CUIStitchEditor::CUIStitchEditor(CUICSewApp* app) : m_app(app)
{
    QEL_ASSERT(app != nullptr);
    m_sewControlLink = std::make_unique<CSewControlLink>(*this, app->getSewControl());
    std::snprintf(m_sizeText, sizeof m_sizeText, "0.0 x 0.0");
    m_touchInput = new CTouchInput(*this);
    m_drawer = new CDrawer(this);
    m_widthLock = new CModelWidthLock;
    m_widthLock->attach(this);
    m_xDistance = new CModelXDistance(*this);
    m_yDistance = new CModelYDistance(*this);
    m_sizeTextModel = new UIF::CUIFSimpleTextPresentationModel(m_sizeText, false);
}

CUIStitchEditor::~CUIStitchEditor()
{
    // The timer stops first so that no play tick walks a chain being freed. The control link goes
    // next, so a loaded combination cannot reach a half-destroyed editor.
    stop();
    m_sewControlLink.reset();
    // Widgets may hold them longer.
    m_touchInput->detach();
    m_drawer->detach();
    m_widthLock->detach(this);
    freeChain();
    clearUndo();
}

UIF::IUIFBitmapProvider* CUIStitchEditor::getBitmapProvider()
{
    return m_drawer.get();
}

UIF::CUIFPresentationModel* CUIStitchEditor::getSizeTextModel() const
{
    return m_sizeTextModel.get();
}

float CUIStitchEditor::getMax()
{
    return float(countPoints());
}

float CUIStitchEditor::getMin()
{
    return m_head != nullptr ? 1.0f : 0.0f;
}

float CUIStitchEditor::getValue()
{
    return float(numberOf(isPlaying() ? m_playPoint : m_current));
}

// Picks the current point by its number, counted from 1, with the fraction cut off: 3.9 picks
// point 3. A number outside the chain keeps the current point but still recentres and notifies.
void CUIStitchEditor::setValue(float value)
{
    if (isPlaying()) return;
    if (CStitchPoint* p = pointNumber(std::int32_t(value))) m_current = p;
    m_recentreRequested = true;
    notifyAll();
}

// Coordinates are thousandths of the displayed unit: a selection from x -1500 to 2500 is shown as
// 4.0 wide. A single point or none gives 0.0 x 0.0.
void CUIStitchEditor::notifyAll()
{
    CUIFValueModel::notifyAll();
    m_xDistance->notifyAll();
    m_yDistance->notifyAll();
    const std::vector<CStitchPoint*> selection = collectSelection();
    double width = 0, height = 0;
    if (!selection.empty()) {
        auto [minX, maxX] = std::minmax_element(selection.begin(), selection.end(),
                                                [](const CStitchPoint* a, const CStitchPoint* b) { return a->x < b->x; });
        auto [minY, maxY] = std::minmax_element(selection.begin(), selection.end(),
                                                [](const CStitchPoint* a, const CStitchPoint* b) { return a->y < b->y; });
        width = (double((*maxX)->x) - (*minX)->x) / 1000.0;
        height = (double((*maxY)->y) - (*minY)->y) / 1000.0;
    }
    char text[sizeof m_sizeText];
    std::snprintf(text, sizeof text, "%.1f x %.1f", width, height);
    // The text is plain digits: a comma-decimal locale must not change it.
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == ',') *c = '.';
    }
    std::snprintf(m_sizeText, sizeof m_sizeText, "%s", text);
    m_sizeTextModel->notifyAll();
}

// Undo steps store these numbers because addresses do not survive copying the chain. 0 stands for
// null or a point not in the chain, and pointNumber turns 0 back into null.
std::int32_t CUIStitchEditor::numberOf(const CStitchPoint* point) const
{
    if (point == nullptr) return 0;
    std::int32_t n = 1;
    for (const CStitchPoint* p = m_head; p != nullptr; p = p->next, ++n) {
        if (p == point) return n;
    }
    return 0;
}

CStitchPoint* CUIStitchEditor::pointNumber(std::int32_t n) const
{
    if (n <= 0) return nullptr;
    CStitchPoint* p = m_head;
    for (std::int32_t i = 1; p != nullptr && i < n; ++i) p = p->next;
    return p;
}

// The head has no predecessor and yields null. A null argument matches the last point's empty link
// and yields the last point.
CStitchPoint* CUIStitchEditor::predecessorOf(const CStitchPoint* point) const
{
    for (CStitchPoint* p = m_head; p != nullptr; p = p->next) {
        if (p->next == point) return p;
    }
    return nullptr;
}

// The lock is a full width centred on x = 0: a lock of 9 allows x from -4500 to 4500. Callers take
// 0 to mean no lock.
std::int32_t CUIStitchEditor::halfLockedWidth() const
{
    return std::int32_t(m_widthLock->getValue() * 1000 / 2);
}

// A position equal to the current point's adds nothing and returns that point, though listeners
// are still notified. Without a current point in a non-empty chain, the new point goes after the
// head.
CStitchPoint* CUIStitchEditor::appendPoint(std::int32_t x, std::int32_t y)
{
    if (m_current != nullptr) {
        if (m_current->x != x || m_current->y != y) {
            auto* p = new CStitchPoint(x, y);
            CStitchPoint::insertChainAfter(m_current, p);
            m_current = p;
        }
    } else {
        auto* p = new CStitchPoint(x, y);
        if (m_head != nullptr) CStitchPoint::insertChainAfter(m_head, p);
        else m_head = p;
        m_current = p;
        m_anchor = nullptr;
    }
    notifyAll();
    return m_current;
}

// Unlike appendPoint, this clamps x to the locked width, keeps repeated positions and flags the
// point kRaw.
CStitchPoint* CUIStitchEditor::addFreehandPoint(std::int32_t x, std::int32_t y)
{
    auto* p = new CStitchPoint(clampToWidth(x), y, CStitchPoint::kRaw);
    if (m_current != nullptr) {
        CStitchPoint::insertChainAfter(m_current, p);
    } else if (m_head != nullptr) {
        CStitchPoint::insertChainAfter(m_head, p);
        m_anchor = nullptr;
    } else {
        m_head = p;
        m_anchor = nullptr;
    }
    m_current = p;
    return p;
}

// Moves the current, anchor and play pointers off the point before freeing it, or they would
// dangle: to the next point when the head goes, otherwise to the predecessor. A point that is not
// in the chain is not freed.
void CUIStitchEditor::deletePoint(CStitchPoint* point)
{
    if (point == nullptr) return;
    if (point == m_head) {
        m_head = point->next;
        if (m_current == point) m_current = m_head;
        if (m_anchor == point) m_anchor = m_head;
        if (m_playPoint == point) m_playPoint = m_head;
    } else {
        CStitchPoint* before = predecessorOf(point);
        if (before == nullptr) return;
        before->next = point->next;
        if (m_current == point) m_current = before;
        if (m_anchor == point) m_anchor = before;
        if (m_playPoint == point) m_playPoint = before;
    }
    delete point;
}

// Switching on keeps an anchor that is already set, so repeated calls do not shift the start of
// the selection.
void CUIStitchEditor::markAnchor(bool on)
{
    CStitchPoint* anchor = on ? (m_anchor != nullptr ? m_anchor : m_current) : nullptr;
    if (anchor == m_anchor) return;
    m_anchor = anchor;
    notifyAll();
}

void CUIStitchEditor::selectPoint(CStitchPoint* point)
{
    if (point == nullptr || point == m_current) return;
    if (m_anchor == point) m_anchor = nullptr;
    m_current = point;
    notifyAll();
}

// Squares are taken in double because 32-bit products overflow early: an offset of 100000 already
// does. On a tie the earlier point wins, and an empty chain gives null.
CStitchPoint* CUIStitchEditor::findNearestPoint(std::int32_t x, std::int32_t y) const
{
    CStitchPoint* nearest = nullptr;
    double best = 0;
    for (CStitchPoint* p = m_head; p != nullptr; p = p->next) {
        const double dx = double(p->x) - x, dy = double(p->y) - y;
        const double d = dx * dx + dy * dy;
        if (nearest == nullptr || d < best) {
            nearest = p;
            best = d;
        }
    }
    return nearest;
}

std::vector<CStitchPoint*> CUIStitchEditor::collectSelection() const
{
    std::vector<CStitchPoint*> list;
    if (m_current == nullptr) return list;
    if (m_anchor == nullptr || m_anchor == m_current) {
        list.push_back(m_current);
        return list;
    }
    // The anchor may lie on either side of the current point, so whichever comes first opens the
    // range and the other closes it. Current 5 and anchor 2 give points 2, 3, 4, 5 in chain order.
    bool inside = false;
    for (CStitchPoint* p = m_head; p != nullptr; p = p->next) {
        const bool end = p == m_current || p == m_anchor;
        if (end || inside) list.push_back(p);
        if (end) {
            if (inside) break;
            inside = true;
        }
    }
    return list;
}

void CUIStitchEditor::moveSelection(const std::vector<CStitchPoint*>& list, std::int32_t dx, std::int32_t dy)
{
    const std::int32_t w = halfLockedWidth();
    if (w > 0 && !list.empty()) {
        std::int32_t minX = list.front()->x, maxX = list.front()->x;
        for (const CStitchPoint* p : list) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
        }
        // The shift is cut for the group as a whole, which keeps its shape. With w = 4500, points
        // at 3000 and 4000 and dx = 1000, dx becomes 500 and they end at 3500 and 4500.
        if (maxX + dx > w) dx = w - maxX;
        if (minX + dx < -w) dx = -w - minX;
    }
    for (CStitchPoint* p : list) p->move(dx, dy);
    trimToMaxPoints();
    notifyAll();
}

namespace {

std::int32_t roundToGrid(std::int32_t v, std::int32_t grid)
{
    // Half a grid step is added away from zero before the truncating division, in 64 bits so the
    // sum cannot overflow. With a grid of 1000, 1499 gives 1000, 1500 gives 2000 and -1500 gives
    // -2000.
    const std::int64_t shifted = std::int64_t(v) + (v >= 0 ? grid / 2 : -(grid / 2));
    return std::int32_t(shifted / grid * grid);
}

}  // namespace

void CUIStitchEditor::snapToGrid(std::int32_t& x, std::int32_t& y) const
{
    if (!m_gridOn) return;
    // Clamped after rounding, since rounding can step over the limit. A point at the limit may
    // therefore lie off the grid.
    x = clampToWidth(roundToGrid(x, kGrid));
    y = roundToGrid(y, kGrid);
}

void CUIStitchEditor::snapSelection(const std::vector<CStitchPoint*>& list)
{
    if (!m_gridOn) return;
    for (CStitchPoint* p : list) snapToGrid(p->x, p->y);
    notifyAll();
}

std::int32_t CUIStitchEditor::clampToWidth(std::int32_t x) const
{
    const std::int32_t w = halfLockedWidth();
    return w > 0 ? std::clamp(x, -w, w) : x;
}

void CUIStitchEditor::trimToMaxPoints()
{
    const std::int32_t count = countPoints();
    if (count <= kMaxPoints) return;
    // The pattern keeps its last points; the refusal is told, never a stop.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "CUIStitchEditor: more than ", kMaxPoints,
              " points, the first ", count - kMaxPoints, " dropped");
    // Dropping from the head renumbers the rest: with three points too many, the former point 4
    // becomes point 1.
    for (std::int32_t n = count; n > kMaxPoints; --n) deletePoint(m_head);
}

// Call it after an edit, because the entry at m_undoPosition stands for the present state. Steps
// beyond that position are dropped first, so an edit made after an undo ends the redo path.
void CUIStitchEditor::recordUndoStep()
{
    while (std::int32_t(m_undo.size()) > m_undoPosition + 1) {
        CStitchPoint::freeChain(m_undo.back().chain);
        m_undo.pop_back();
    }
    while (m_undo.size() > kUndoSteps) {
        CStitchPoint::freeChain(m_undo.front().chain);
        m_undo.erase(m_undo.begin());
        --m_undoPosition;
    }
    m_undo.push_back(CUndoStep{CStitchPoint::copyChain(m_head), numberOf(m_current), numberOf(m_anchor)});
    m_undoPosition = std::int32_t(m_undo.size()) - 1;
}

// Works on a fresh copy, so the stored step stays intact for a later return. The position must be
// an existing index.
void CUIStitchEditor::restoreUndoStep(std::size_t position)
{
    freeChain();
    const CUndoStep& step = m_undo[position];
    m_head = CStitchPoint::copyChain(step.chain);
    m_current = pointNumber(step.current);
    m_anchor = pointNumber(step.anchor);
    m_undoPosition = std::int32_t(position);
}

void CUIStitchEditor::clearUndo()
{
    for (CUndoStep& step : m_undo) CStitchPoint::freeChain(step.chain);
    m_undo.clear();
    m_undoPosition = -1;
}

void CUIStitchEditor::requestRecentre()
{
    m_recentreRequested = true;
    notifyAll();
}

void CUIStitchEditor::freeChain()
{
    CStitchPoint::freeChain(m_head);
    m_head = m_current = m_anchor = m_playPoint = nullptr;
    m_playPhase = 0;
}

// The chain is emptied before the lock is reset, because a changed lock notifies its listeners and
// they must not meet freed points.
void CUIStitchEditor::clear()
{
    freeChain();
    clearUndo();
    m_widthLock->setValue(0);
    notifyAll();
}

void CUIStitchEditor::onCombinationLoaded()
{
    clear();
    clearUndo();
    m_gridOn = false;
}

void CUIStitchEditor::startPlaying()
{
    m_playPoint = m_head;
    m_playPhase = 0;
    if (m_playPoint == nullptr) return;
    if (!isRunning()) startPeriodic(kPlayPeriodMs);
    notifyAll();
}

void CUIStitchEditor::stopPlaying()
{
    stop();
    if (m_playPoint != nullptr) m_current = m_playPoint;
    m_playPoint = nullptr;
    m_playPhase = 0;
    notifyAll();
}

void CUIStitchEditor::playTick()
{
    if (m_playPoint == nullptr) return;
    // A triple point stays for three ticks: phase 0 to 1, 1 to 2, then on to the next point. Other
    // points stay for one.
    if (m_playPhase == 0 && m_playPoint->hasFlag(CStitchPoint::kTriple)) {
        m_playPhase = 1;
    } else if (m_playPhase == 1) {
        m_playPhase = 2;
    } else {
        m_playPoint = m_playPoint->next;
        m_playPhase = 0;
    }
    requestRecentre();
    // Past the end the animation is over and the current point stays where it was.
    if (m_playPoint == nullptr) stopPlaying();
}

// Nested models

void CUIStitchEditor::CModelWidthLock::setValue(float value)
{
    // Setting the same value stays silent, so a listener that writes the value back does not start
    // a loop.
    if (value == m_value) return;
    m_value = value;
    notifyAll();
}

float CUIStitchEditor::CModelXDistance::getMax()
{
    const std::int32_t w = m_editor.halfLockedWidth();
    return w > 0 ? float(w) : 1000000.0f;
}

float CUIStitchEditor::CModelXDistance::getValue()
{
    return m_editor.getCurrent() != nullptr ? float(m_editor.getCurrent()->x) : 0.0f;
}

// The value is an absolute x for the current point, and the whole selection shifts with it: from
// 1000, a value of 2500 asks for a shift of 1500, which the width lock may cut. The undo step
// comes last so that it holds the snapped result.
void CUIStitchEditor::CModelXDistance::setValue(float value)
{
    CStitchPoint* current = m_editor.getCurrent();
    if (current == nullptr) return;
    const std::vector<CStitchPoint*> selection = m_editor.collectSelection();
    m_editor.moveSelection(selection, std::int32_t(value) - current->x, 0);
    m_editor.snapSelection(selection);
    m_editor.recordUndoStep();
}

// Measures from the point before the selection to the selection's first point: y 2000 and 3500
// give 1500. A selection starting at the head reads 0.
float CUIStitchEditor::CModelYDistance::getValue()
{
    const std::vector<CStitchPoint*> selection = m_editor.collectSelection();
    if (selection.empty()) return 0;
    const CStitchPoint* first = m_editor.getAnchor() != nullptr ? selection.front() : m_editor.getCurrent();
    const CStitchPoint* before = m_editor.predecessorOf(first);
    return before != nullptr ? float(first->y - before->y) : 0.0f;
}

void CUIStitchEditor::CModelYDistance::setValue(float value)
{
    if (m_editor.getCurrent() == nullptr) return;
    const std::vector<CStitchPoint*> selection = m_editor.collectSelection();
    // The shift is the wanted distance less the present one: going from 1500 to 2000 moves the
    // selection by 500. Later points stay put, so the gap after the selection changes the other
    // way.
    m_editor.moveSelection(selection, 0, std::int32_t(value) - std::int32_t(getValue()));
    m_editor.snapSelection(selection);
    m_editor.recordUndoStep();
}

CUIStitchEditor::CModelAction::CModelAction(CUIStitchEditor* editor, int action) : m_editor(editor), m_action(action)
{
    QEL_ASSERT(editor != nullptr);
    m_editor->attach(this);
}

// The editor must still exist here, as the model detaches itself from it.
CUIStitchEditor::CModelAction::~CModelAction()
{
    m_editor->detach(this);
}

CUIStitchEditor::CModelAction* CUIStitchEditor::createActionModel(int n)
{
    return new CModelAction(this, n);
}

}  // namespace UICSew
