// The editor's action table, its stroke and triple-stitch clean-ups and the hand-over of the
// pattern as a stitch program.
#include <algorithm>
#include <cmath>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/SewMessages.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/FSAI/CMemoryReader.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICSew/CUIStitchEditorTouchInput.h"
#include "ui/UICSew/CUSPReader.h"
#include "ui/UICUtil/CUIActionMsg.h"

namespace UICSew {

namespace {

// Turns an action number into a change of the chain of points, and the chain into a program for
// the sewing side. executeAction asks isActionEnabled first, and several branches rely on that
// check. The editing actions take their points from collectSelection, change them, and then see to
// trimming, recentring, an undo step and a notification as needed. Undo steps hold the state after
// a change, so recordUndoStep follows the edit. Import folds repeated stitches into flags;
// prepareProgram unfolds them on a copy, which apply sends out.
void post(MSBI::IMsg* message)
{
    UICUtil::CUIActionMsg::sendOnBus(message);
}

// Divides the cross product by the base length, which measures from the endless line, not from the
// stretch between s and e. With s (0, 0), e (1000, 0) and p (400, 300) it is 300000 / 1000 = 300.
double distanceFromLine(const CStitchPoint* s, const CStitchPoint* e, const CStitchPoint* p)
{
    const double ex = double(e->x) - s->x, ey = double(e->y) - s->y;
    const double px = double(p->x) - s->x, py = double(p->y) - s->y;
    const double length = std::sqrt(ex * ex + ey * ey);
    // A base line of no length: the distance from its point.
    if (length == 0) return std::sqrt(px * px + py * py);
    return std::fabs(ex * py - ey * px) / length;
}

// Marks the point farthest from the base line if it is more than 350 away, then treats both halves
// alike with that point as their common end. A bulge of 300 is flattened, one of 400 stays. The
// two ends are not marked here.
void keepFarthest(const std::vector<CStitchPoint*>& list, std::size_t start, std::size_t end)
{
    if (end <= start + 1) return;
    std::size_t farthest = start;
    double best = -1;
    for (std::size_t i = start + 1; i < end; ++i) {
        const double d = distanceFromLine(list[start], list[end], list[i]);
        if (d > best) {
            best = d;
            farthest = i;
        }
    }
    if (best > CUIStitchEditor::kSimplifyTolerance && farthest != 0) {
        list[farthest]->setFlag(CStitchPoint::kKeep, true);
        keepFarthest(list, start, farthest);
        keepFarthest(list, farthest, end);
    }
}

// Expects an excess above 0 and rounds it up to whole steps: with a step of 1000, 1 and 1000 give
// 1000, and 1001 gives 2000.
std::int32_t roundUpToStep(std::int64_t excess, std::int32_t step)
{
    return std::int32_t((excess + step - 1) / step * step);
}

}  // namespace

bool CUIStitchEditor::allSelected() const
{
    // Only the anchor at the head and the current point at the end count as everything; the same
    // range taken the other way round does not.
    return m_head != nullptr && m_anchor == m_head && m_current == m_head->last();
}

bool CUIStitchEditor::isActionEnabled(int n)
{
    if (isPlaying() && n != ACTION_NEW && n != ACTION_PLAY) return false;
    const std::int32_t count = countPoints();
    switch (n) {
    case ACTION_APPLY:
    case ACTION_TOGGLE_RANGE:
    case ACTION_SELECT_ALL_OR_NONE:
    case ACTION_START_RANGE:
    case ACTION_SELECT_ALL:
    case ACTION_CLEAR_RANGE:
    case ACTION_PLAY: return count >= 2;
    case ACTION_NEW: return count >= 1;
    case ACTION_DELETE:
    case ACTION_DUPLICATE:
    case ACTION_MIRROR_X:
    case ACTION_TRIPLE: return m_current != nullptr;
    case ACTION_MIRROR_Y:
    case ACTION_REVERSE: return m_current != nullptr && m_anchor != nullptr && m_anchor != m_current;
    // The position is the index of the step now in use. With three steps held, position 2 allows
    // only undo and position 1 allows both.
    case ACTION_UNDO: return m_undoPosition > 0;
    case ACTION_REDO: return m_undoPosition + 1 < std::int32_t(m_undo.size());
    case ACTION_STOP:
    case ACTION_RECENTRE:
    case ACTION_GRID:
    case ACTION_GO_TO:
    case ACTION_IMPORT: return true;
    default: return false;
    }
}

bool CUIStitchEditor::isActionSelected(int n)
{
    switch (n) {
    case ACTION_TOGGLE_RANGE:
    case ACTION_START_RANGE: return m_anchor != nullptr && !allSelected();
    case ACTION_SELECT_ALL_OR_NONE:
    case ACTION_SELECT_ALL: return allSelected();
    case ACTION_CLEAR_RANGE: return m_anchor == nullptr;
    case ACTION_TRIPLE: {
        const std::vector<CStitchPoint*> selection = collectSelection();
        // The last selected point decides, as in toggleTriple, so the state shown is the one the
        // next toggle reverses.
        return !selection.empty() && selection.back()->hasFlag(CStitchPoint::kTriple);
    }
    case ACTION_PLAY: return isPlaying();
    case ACTION_GRID: return m_gridOn;
    default: return false;
    }
}

void CUIStitchEditor::executeAction(int n)
{
    // More than a matter of display: the select-all branches use m_head without a null check, and
    // undo and redo compute an index without a range check. This line covers both.
    if (!isActionEnabled(n)) return;
    switch (n) {
    case ACTION_APPLY:
        if (countPoints() > 1) {
            apply();
            post(new MSBI::CMsgSewResetStitchSettings(MSBI::CMsgSewResetStitchSettings::TEMP, 1));
        }
        break;
    case ACTION_NEW:
        freeChain();
        m_touchInput->getTouchMode()->setValue(CTouchInput::MODE_FREEHAND);
        recordUndoStep();
        requestRecentre();
        break;
    case ACTION_DELETE: deleteSelection(); break;
    case ACTION_DUPLICATE: duplicateSelection(); break;
    case ACTION_MIRROR_X: {
        const std::vector<CStitchPoint*> selection = collectSelection();
        for (CStitchPoint* p : selection) p->x = -p->x;
        trimToMaxPoints();
        snapSelection(selection);
        requestRecentre();
        recordUndoStep();
        notifyAll();
        break;
    }
    case ACTION_MIRROR_Y: mirrorRun(true, false); break;
    case ACTION_REVERSE: mirrorRun(true, true); break;
    case ACTION_TOGGLE_RANGE:
        m_anchor = m_anchor != nullptr ? nullptr : m_current;
        recordUndoStep();
        notifyAll();
        break;
    case ACTION_SELECT_ALL_OR_NONE:
        if (allSelected()) {
            m_anchor = nullptr;
        } else {
            m_anchor = m_head;
            m_current = m_head->last();
        }
        requestRecentre();
        recordUndoStep();
        notifyAll();
        break;
    case ACTION_START_RANGE:
        // A partial range keeps its anchor, so asking twice does not restart it. With everything
        // selected, the new range starts at the current point, which is then the last one.
        if (m_anchor == nullptr || allSelected()) m_anchor = m_current;
        recordUndoStep();
        notifyAll();
        break;
    case ACTION_SELECT_ALL:
        m_anchor = m_head;
        m_current = m_head->last();
        requestRecentre();
        recordUndoStep();
        notifyAll();
        break;
    case ACTION_CLEAR_RANGE:
        m_anchor = nullptr;
        recordUndoStep();
        notifyAll();
        break;
    case ACTION_TRIPLE: toggleTriple(); break;
    case ACTION_PLAY:
        if (isPlaying()) stopPlaying();
        else startPlaying();
        break;
    case ACTION_STOP: stopPlaying(); break;
    case ACTION_RECENTRE: requestRecentre(); break;
    case ACTION_GRID:
        m_gridOn = !m_gridOn;
        notifyAll();
        break;
    case ACTION_UNDO:
    case ACTION_REDO:
        restoreUndoStep(std::size_t(m_undoPosition + (n == ACTION_UNDO ? -1 : 1)));
        requestRecentre();
        break;
    case ACTION_GO_TO: goToAskedPoint(); break;
    case ACTION_IMPORT: importCurrentPattern(); break;
    default: break;
    }
}

void CUIStitchEditor::goToAskedPoint()
{
    std::int32_t number = std::int32_t(getValue());
    if (number < 1) return;
    const MMU::CRcPtr<PARI::CParameter> entry(new PARI::CParameter(kGoToParameter, new PARI::CVariant(number)));
    if (UICUtil::IUIWinMsgBox::execute(kGoToBox, "#", entry.get(), nullptr) == UICUtil::IUIWinMsgBox::kConfirmed &&
        PARI::CParameter::hasValue(entry, PARI::CParameter::Temp, true)) {
        // Typed in by the user: any number is brought into the pattern.
        const PARI::CVariant* typed = entry->getValue(PARI::CParameter::Temp, true);
        if (typed->isScalar()) number = PARI::CVariant::truncateToLong(typed->getDouble());
    }
    // With 12 points, an entry of 50 leads to point 12 and 0 to point 1. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    if (CStitchPoint* point = pointNumber(std::clamp(number, std::int32_t(1), std::max(countPoints(), std::int32_t(1))))) {
        m_current = point;
    }
    requestRecentre();
}

void CUIStitchEditor::deleteSelection()
{
    const std::vector<CStitchPoint*> selection = collectSelection();
    if (selection.empty()) return;
    CStitchPoint* first = selection.front();
    CStitchPoint* last = selection.back();
    // The ends that join a run to stitches outside it stay. Of six points with 2 to 5 selected, 3
    // and 4 go; with 1 to 3 selected, 1 and 2 go, as nothing comes before the head. A run of two
    // behind the head loses only its second point, and a single point is deleted.
    const bool keepFirst = selection.size() > 1 && first != m_head;
    const bool keepLast = selection.size() > 2 && last->next != nullptr;
    for (CStitchPoint* p : selection) {
        if ((p == first && keepFirst) || (p == last && keepLast)) continue;
        deletePoint(p);
    }
    m_anchor = nullptr;
    trimToMaxPoints();
    requestRecentre();
    recordUndoStep();
    notifyAll();
}

void CUIStitchEditor::duplicateSelection()
{
    const std::vector<CStitchPoint*> selection = collectSelection();
    if (selection.empty()) return;
    CStitchPoint* first = selection.front();
    CStitchPoint* last = selection.back();
    // A run is copied down by its own height: rows 0 to 3000 give a copy on 3000 to 6000. A single
    // point repeats the step that led to it, so after (0, 0) and (500, 2000) the copy lands on
    // (1000, 4000). The head has no such step and uses 0 and 1000.
    std::int32_t dx = 0, dy = 1000;
    const CStitchPoint* reference = first;
    if (selection.size() == 1) {
        reference = predecessorOf(first);
        if (reference != nullptr) dx = first->x - reference->x;
    }
    if (reference != nullptr) dy = last->y - reference->y;
    CStitchPoint* copy = nullptr;
    CStitchPoint* tail = nullptr;
    for (const CStitchPoint* p : selection) {
        CStitchPoint* c = p->copy();
        if (tail == nullptr) copy = c;
        else tail->next = c;
        tail = c;
    }
    CStitchPoint::moveChain(copy, dx, dy);
    if (m_anchor != nullptr) m_anchor = copy;
    m_current = CStitchPoint::insertChainAfter(last, copy);
    // The points behind the copy move down by the same height, so their distance in y from the
    // stitch before them stays as it was.
    CStitchPoint::moveChain(m_current->next, 0, dy);
    trimToMaxPoints();
    requestRecentre();
    notifyAll();
    recordUndoStep();
}

// Gives each point the coordinates from the other end, while the points keep their order and
// flags. For x 10, 20, 30 on rows 0, 1000, 3000 the mirror gives x 30, 20, 10 on rows 0, 2000,
// 3000. With reverse the rows are 0, -2000, -3000: the old path walked backwards, starting on the
// old first row.
void CUIStitchEditor::mirrorRun(bool, bool reverse)
{
    const std::vector<CStitchPoint*> selection = collectSelection();
    const std::size_t n = selection.size();
    if (n == 0) return;
    std::vector<std::int32_t> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = selection[i]->x;
        ys[i] = selection[i]->y;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t rise = ys[n - 1] - ys[n - 1 - i];
        selection[i]->x = xs[n - 1 - i];
        selection[i]->y = reverse ? ys[0] - rise : ys[0] + rise;
    }
    trimToMaxPoints();
    if (!reverse) snapSelection(selection);
    requestRecentre();
    recordUndoStep();
    notifyAll();
}

void CUIStitchEditor::toggleTriple()
{
    // The flag belongs to the stitch that arrives at a point, and for the first point of a longer
    // run that stitch begins outside the run. The last point sets the new state, so mixed flags
    // behind the first point become alike.
    const std::vector<CStitchPoint*> selection = collectSelection();
    if (selection.empty()) return;
    const bool on = !selection.back()->hasFlag(CStitchPoint::kTriple);
    // The first point of a longer run keeps its flag.
    for (std::size_t i = selection.size() == 1 ? 0 : 1; i < selection.size(); ++i) {
        selection[i]->setFlag(CStitchPoint::kTriple, on);
    }
    recordUndoStep();
    notifyAll();
}

// First thins the stroke, with kKeep as a temporary mark, then walks the whole chain for points
// still flagged kRaw. Thinned points are deleted, so the list no longer matches the chain
// afterwards.
void CUIStitchEditor::simplifyStroke(const std::vector<CStitchPoint*>& list)
{
    if (list.size() > 2) {
        for (CStitchPoint* p : list) p->setFlag(CStitchPoint::kKeep, false);
        list.front()->setFlag(CStitchPoint::kKeep, true);
        list.back()->setFlag(CStitchPoint::kKeep, true);
        std::size_t end = list.size() - 1;
        // A closed stroke: the base line ends before the return to the start.
        while (end > 0 && list[end]->x == list[0]->x && list[end]->y == list[0]->y) --end;
        keepFarthest(list, 0, end);
        for (CStitchPoint* p : list) {
            if (p->hasFlag(CStitchPoint::kKeep)) p->setFlag(CStitchPoint::kKeep, false);
            else deletePoint(p);
        }
    }
    for (CStitchPoint* before = m_head; before != nullptr && before->next != nullptr;) {
        CStitchPoint* p = before->next;
        if (!p->hasFlag(CStitchPoint::kRaw)) {
            before = p;
            continue;
        }
        const double dx = double(p->x) - before->x, dy = double(p->y) - before->y;
        // The new middle is raw too and is tested next against the same start. A gap of 10000 is
        // cut at 5000, then at 2500, and ends as four steps of 2500 if snapping moves nothing.
        if (std::sqrt(dx * dx + dy * dy) > kRawSplitDistance) {
            auto* middle = new CStitchPoint(before->x + (p->x - before->x) / 2, before->y + (p->y - before->y) / 2,
                                            CStitchPoint::kRaw);
            CStitchPoint::insertChainAfter(before, middle);
            continue;
        }
        snapToGrid(p->x, p->y);
        p->setFlag(CStitchPoint::kRaw, false);
        before = p;
    }
    trimToMaxPoints();
    notifyAll();
}

void CUIStitchEditor::detectTripleStitches()
{
    CStitchPoint* a = m_head;
    while (a != nullptr && a->next != nullptr && a->next->next != nullptr && a->next->next->next != nullptr) {
        CStitchPoint* b = a->next;
        CStitchPoint* c = b->next;
        CStitchPoint* d = c->next;
        // A triple stitch shows as c falling back on a and d on b, each less than 500 off per
        // axis. Rows 0, 2000, 100, 2000 at one x qualify: b and c go, and d carries the flag for
        // the stitch from a.
        if (std::abs(d->x - b->x) < 500 && std::abs(d->y - b->y) < 500 && std::abs(c->x - a->x) < 500 &&
            std::abs(c->y - a->y) < 500) {
            d->setFlag(CStitchPoint::kTriple, true);
            b->setFlag(CStitchPoint::kDrop, true);
            c->setFlag(CStitchPoint::kDrop, true);
            a = d;
        } else {
            a = b;
        }
    }
    // Deleting waits until the search is over, because the search still walks through the marked
    // points. next is read before p goes.
    for (CStitchPoint* p = m_head; p != nullptr;) {
        CStitchPoint* next = p->next;
        if (p->hasFlag(CStitchPoint::kDrop)) deletePoint(p);
        p = next;
    }
}

void CUIStitchEditor::importCurrentPattern()
{
    CUICSewControl* control = m_app->getSewControl();
    CUICSewStitchSnapshotCombination* combination = control != nullptr ? control->getCombinationSnapshot() : nullptr;
    CUICSewStitchSnapshotPattern* pattern = combination != nullptr ? combination->patternSnapshotAt(0) : nullptr;
    if (pattern == nullptr) return;
    freeChain();
    m_widthLock->setValue(0);
    std::vector<CUICSewStitchSnapshotPattern::CStitchPoint> stitches;
    pattern->collectStitchPoints(0, true, stitches);
    // The width starts at -4500 to 4500, so a pattern inside that is not shifted sideways and gets
    // the lock. One from 0 to 6000 counts as -4500 to 6000, moves by -750 and, at 10500 wide,
    // stays unlocked. Rows move only if one is negative.
    std::int32_t minX = -kNeedleSwing / 2, maxX = kNeedleSwing / 2, minY = 0, maxY = 0;
    for (std::size_t i = 0; i < stitches.size(); ++i) {
        const CUICSewStitchSnapshotPattern::CStitchPoint& s = stitches[i];
        if (s.jump && i != 0) continue;
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
        appendPoint(s.x, s.y);
    }
    if (m_head == nullptr) return;
    CStitchPoint::moveChain(m_head, std::int32_t(-(std::int64_t(minX) + maxX) / 2), -minY);
    if (std::int64_t(maxX) - minX <= kNeedleSwing) m_widthLock->setValue(9);
    detectTripleStitches();
    trimToMaxPoints();
    recordUndoStep();
    requestRecentre();
}

// Works on a copy, so the edited chain keeps its flags. The order matters: the stitches added for
// a triple stitch are split too if they are long, and the feed comes last so that inserted points
// get one.
CStitchPoint* CUIStitchEditor::prepareProgram() const
{
    CStitchPoint* copy = CStitchPoint::copyChain(m_head);
    // Triple stitches as three explicit moves.
    for (CStitchPoint *p = copy, *before = nullptr; p != nullptr;) {
        if (!p->hasFlag(CStitchPoint::kTriple)) {
            before = p;
            p = p->next;
            continue;
        }
        // Cleared first, so that the copy of p is an ordinary point. A stitch from A to B becomes
        // A, B, A, B; a flagged head is repeated in place.
        p->setFlag(CStitchPoint::kTriple, false);
        CStitchPoint* back = (before != nullptr ? before : p)->copy();
        back->next = p->copy();
        before = CStitchPoint::insertChainAfter(p, back);
        p = before->next;
    }
    // No step along y longer than one stitch: skipped midpoints in between.
    for (CStitchPoint* a = copy; a != nullptr && a->next != nullptr;) {
        CStitchPoint* b = a->next;
        // After a split the first half is tested again: 13000 becomes 6500, still over 6000, and
        // ends as four steps of 3250.
        if (std::abs(std::int64_t(b->y) - a->y) > kMaxStitchLength) {
            CStitchPoint::insertChainAfter(a, new CStitchPoint(std::int32_t((std::int64_t(a->x) + b->x) / 2),
                                                               std::int32_t((std::int64_t(a->y) + b->y) / 2),
                                                               CStitchPoint::kSkip));
            continue;
        }
        a = b;
    }
    // The sideways feed: one position for the first run that the needle covers alone, then
    // whole feed steps as far as each point needs.
    if (copy != nullptr) {
        std::int32_t minX = copy->x, maxX = copy->x;
        CStitchPoint* outside = copy->next;
        for (; outside != nullptr; outside = outside->next) {
            // Stops before the point that would make the run wider than 9000. For x 0, 8000, 10000
            // the run is the first two points and its feed 4000.
            if (std::int64_t(std::max(maxX, outside->x)) - std::min(minX, outside->x) > kNeedleSwing) break;
            minX = std::min(minX, outside->x);
            maxX = std::max(maxX, outside->x);
        }
        const std::int32_t middle = std::int32_t((std::int64_t(minX) + maxX) / 2);
        for (CStitchPoint* p = copy; p != outside; p = p->next) p->feedX = middle;
        std::int32_t feed = middle;
        for (CStitchPoint* p = outside; p != nullptr; p = p->next) {
            const std::int64_t low = std::int64_t(feed) - kNeedleSwing / 2, high = std::int64_t(feed) + kNeedleSwing / 2;
            // The feed moves only when a point is out of reach. From feed 4000 the needle reaches
            // 8500; a point at 10000 is 1500 too far, which rounds up to 2000 and gives feed 6000
            // from there on.
            if (p->x < low) feed -= roundUpToStep(low - p->x, kFeedStep);
            else if (p->x > high) feed += roundUpToStep(p->x - high, kFeedStep);
            p->feedX = feed;
        }
    }
    return copy;
}

void CUIStitchEditor::apply()
{
    if (m_head == nullptr) return;
    CStitchPoint* program = prepareProgram();
    // Each receiver reads the program from its own start.
    MMU::CRcPtr<CUSPReader> first(new CUSPReader(program));
    post(new MSBI::CMsgSewLoadNewCombination(MSBI::CReaderPtr(new FSAI::CMemoryReader(first->getText()))));
    MMU::CRcPtr<CUSPReader> second(new CUSPReader(program));
    if (m_loadSender == nullptr) m_loadSender = std::make_unique<SWCI::CMsgSWCLoadNewCombination::CMsgSWCLoadNewCombinationSender>();
    m_loadSender->send(MMU::CRcPtr<FSAI::IReader>(new FSAI::CMemoryReader(second->getText())));
    // Freed only now that both readers have been built from the chain and their text has been
    // taken.
    CStitchPoint::freeChain(program);
    // The pattern on the machine is no longer the one chosen in the catalogue.
    CUICSewControl* control = m_app->getSewControl();
    UICUtil::CUIStorageDeviceCatalog* catalog = control != nullptr ? control->getCatalog() : nullptr;
    if (catalog != nullptr && catalog->getValue() >= 0) catalog->setValue(-1);
}

}  // namespace UICSew
