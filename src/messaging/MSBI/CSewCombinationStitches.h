// The stitches of the current sewing combination as the machine's sewing-pattern control
// reports them (bus message kind 27): the combination's start point and its patterns in
// combination order; each pattern its index, repeat count, parameter set and segments; each
// segment its id, repetitions and stitches. The parts are counted and are not changed once
// sent, so any thread may read them; iteration answers null after the last item.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"

namespace PARI {
class IParameterSet;
}

namespace MSBI {

// One stitch: moves from the previous stitch in thousandths of a millimetre, and the reference
// coordinates of the balanced layout.
struct CSewStitch {
    std::uint8_t jump = 0;
    std::uint8_t valid = 0;
    std::int32_t xReference = 0;
    std::int32_t yReference = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};

class CSewSegmentStitches : public MMU::CRefCounted {
public:
    // The segment id and the number of repetitions.
    CSewSegmentStitches(std::uint16_t first, std::uint16_t second) : m_first(first), m_second(second) {}

    std::uint16_t getFirstValue() const { return m_first; }
    std::uint16_t getSecondValue() const { return m_second; }
    void addStitch(const CSewStitch& stitch) { m_stitches.push_back(stitch); }
    const CSewStitch* begin() const;
    const CSewStitch* nextStitch(const CSewStitch* stitch) const;

private:
    std::uint16_t m_first;
    std::uint16_t m_second;
    std::vector<CSewStitch> m_stitches;
};

class CSewPatternStitches : public MMU::CRefCounted {
public:
    // The pattern's index in the combination and its repeat count.
    CSewPatternStitches(std::uint16_t first, std::uint16_t second) : m_first(first), m_second(second) {}

    std::uint16_t getFirstValue() const { return m_first; }
    std::uint16_t getSecondValue() const { return m_second; }
    // The pattern's parameters (null for none); set before the pattern is sent.
    const PARI::IParameterSet* getParamSet() const { return m_paramSet.get(); }
    void setParamSet(std::shared_ptr<const PARI::IParameterSet> set) { m_paramSet = std::move(set); }
    // The integer value of parameter 59 (SEW_PATTERN_TYPE) in the set; 4 when it has none.
    std::int32_t getPatternType() const;
    void addSegment(const MMU::CRcPtrConst<CSewSegmentStitches>& segment) { m_segments.push_back(segment); }
    const CSewSegmentStitches* begin() const;
    const CSewSegmentStitches* nextSegment(const CSewSegmentStitches* segment) const;

private:
    std::uint16_t m_first;
    std::uint16_t m_second;
    std::shared_ptr<const PARI::IParameterSet> m_paramSet;
    std::vector<MMU::CRcPtrConst<CSewSegmentStitches>> m_segments;
};

class CSewCombinationStitches : public MMU::CRefCounted {
public:
    // The start point in micrometres.
    CSewCombinationStitches(std::int32_t x, std::int32_t y) : m_x(x), m_y(y) {}

    void getExtent(std::int32_t& x, std::int32_t& y) const
    {
        x = m_x;
        y = m_y;
    }
    void addPattern(const MMU::CRcPtrConst<CSewPatternStitches>& pattern) { m_patterns.push_back(pattern); }
    const CSewPatternStitches* begin() const;
    const CSewPatternStitches* nextPattern(const CSewPatternStitches* pattern) const;

private:
    std::int32_t m_x;
    std::int32_t m_y;
    std::vector<MMU::CRcPtrConst<CSewPatternStitches>> m_patterns;
};

}  // namespace MSBI
