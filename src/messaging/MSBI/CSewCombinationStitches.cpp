/*
 * Lets a caller walk patterns, segments and stitches by pointer: begin() gives the first item, and
 * each returned pointer is passed back to get the next until null comes. Patterns and segments are
 * found again by searching their list, stitches by pointer arithmetic in their contiguous vector.
 */
#include "messaging/MSBI/CSewCombinationStitches.h"

#include <functional>

#include "parameters/PARI/IParameterSet.h"

namespace MSBI {

namespace {

// The item after the given one in the list, or null (also for an item not in the list).
template <class T>
const T* nextIn(const std::vector<MMU::CRcPtrConst<T>>& items, const T* item)
{
    // Written as i + 1 < size because size - 1 would wrap round on an empty list. An item may be
    // listed only once: with A, B, A the search finds the first A each time and the walk never
    // ends.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i].get() == item) return items[i + 1].get();
    }
    return nullptr;
}

template <class T>
const T* firstIn(const std::vector<MMU::CRcPtrConst<T>>& items)
{
    return items.empty() ? nullptr : items.front().get();
}

}  // namespace

const CSewStitch* CSewSegmentStitches::begin() const
{
    return m_stitches.empty() ? nullptr : m_stitches.data();
}

// Adding a stitch may move the vector's storage, so a pointer from before the addition must not be
// passed in.
const CSewStitch* CSewSegmentStitches::nextStitch(const CSewStitch* stitch) const
{
    if (m_stitches.empty()) return nullptr;
    const CSewStitch* first = m_stitches.data();
    const CSewStitch* last = first + m_stitches.size() - 1;
    // std::less gives a total order even for pointers outside the array, where the built-in < is
    // unspecified.
    const std::less<const CSewStitch*> before;
    // With 3 stitches, last is first + 2, so only first and first + 1 have a successor.
    if (before(stitch, first) || !before(stitch, last)) return nullptr;
    return stitch + 1;
}

const CSewSegmentStitches* CSewPatternStitches::begin() const
{
    return firstIn(m_segments);
}

const CSewSegmentStitches* CSewPatternStitches::nextSegment(const CSewSegmentStitches* segment) const
{
    return nextIn(m_segments, segment);
}

const CSewPatternStitches* CSewCombinationStitches::begin() const
{
    return firstIn(m_patterns);
}

const CSewPatternStitches* CSewCombinationStitches::nextPattern(const CSewPatternStitches* pattern) const
{
    return nextIn(m_patterns, pattern);
}

std::int32_t CSewPatternStitches::getPatternType() const
{
    // The counted pointer is kept in a local so that the parameter stays referenced while its
    // value is read.
    const MMU::CRcPtrConst<PARI::CParameter> type = m_paramSet ? m_paramSet->getById(59) : MMU::CRcPtrConst<PARI::CParameter>();
    const PARI::CVariant* value = type.isNull() ? nullptr : type->getValue(PARI::CParameter::Temp, true);
    return value && value->isNumeric() ? value->getLong() : 4;
}

}  // namespace MSBI
