/*
 * Keeps a process-wide list of rectangles waiting to be redrawn and hands them over in one batch.
 * Every rectangle that is not empty passes through add, which merges it with stored ones until it
 * overlaps none of them, and then brings the list back within its limit. Flushing empties the list
 * before it draws, so drawing code may queue new rectangles meanwhile.
 */
#include "ui/UIF/CUIFPendingArea.h"

#include <cstdint>
#include <vector>

#include "platform/peg/PegPresentationManager.h"

namespace UIF {

namespace {

// Kept for the whole run: a widget may still change while the process ends.
std::vector<PegRect>& pendingAreas()
{
    static auto* areas = new std::vector<PegRect>;
    return *areas;
}
PegRect s_bounds;

std::int64_t pixels(const PegRect& r)
{
    return r.IsEmpty() ? 0 : std::int64_t(r.Width()) * r.Height();
}

// What joining the two costs: the pixels of their bounding rectangle beyond their own.
std::int64_t joinCost(const PegRect& a, const PegRect& b)
{
    return pixels(a | b) - pixels(a) - pixels(b);
}

void add(PegRect rect)
{
    std::vector<PegRect>& areas = pendingAreas();
    // The search restarts after each join because the grown rectangle may now reach areas already
    // passed, and erase has invalidated the iterator. It ends because each join shortens the list.
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = areas.begin(); it != areas.end(); ++it) {
            // Two 10 x 10 squares side by side cost 200 - 100 - 100 = 0 and join. Shifted
            // diagonally by 5 they cost 225 - 200 = 25, so only the overlap test joins them.
            if (it->Overlap(rect) || joinCost(*it, rect) <= 0) {
                rect = rect | *it;
                areas.erase(it);
                joined = true;
                break;
            }
        }
    }
    areas.push_back(rect);
    if (areas.size() <= CUIFPendingArea::kMaxAreas) return;
    std::size_t first = 0;
    std::size_t second = 1;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            if (joinCost(areas[i], areas[j]) < joinCost(areas[first], areas[second])) {
                first = i;
                second = j;
            }
        }
    }
    const PegRect both = areas[first] | areas[second];
    // The higher index goes first; erasing the lower one would shift it.
    areas.erase(areas.begin() + std::ptrdiff_t(second));
    areas.erase(areas.begin() + std::ptrdiff_t(first));
    // The joined rectangle may overlap a third area, so it goes through add again. Nine areas less
    // two plus one make at most eight, so this recursion goes one level deep.
    add(both);
}

}  // namespace

void CUIFPendingArea::invalidateRect(const PegRect& rect)
{
    if (rect.IsEmpty()) return;
    add(rect);
}

bool CUIFPendingArea::isPending()
{
    return !pendingAreas().empty();
}

const PegRect& CUIFPendingArea::getArea()
{
    // The reference returned is to this shared rectangle, which the next call overwrites.
    s_bounds = PegRect();
    for (const PegRect& r : pendingAreas()) s_bounds = s_bounds.IsEmpty() ? r : (s_bounds | r);
    return s_bounds;
}

void CUIFPendingArea::flushInvalidArea()
{
    if (pendingAreas().empty()) return;
    PegPresentationManager* presentation = PegThing::Presentation();
    // Without a manager the areas stay queued for a later flush.
    if (!presentation) return;
    // What the drawing invalidates again waits for the next flush.
    std::vector<PegRect> areas;
    areas.swap(pendingAreas());
    for (const PegRect& area : areas) presentation->Redraw(area);
}

}  // namespace UIF
