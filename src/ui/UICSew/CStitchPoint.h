// One point of a drawn stitch pattern, in micrometres: x across the needle swing (0 is the
// centre), y along the sewing direction. Points form a singly linked chain and come from a
// paged pool of their own size.
#pragma once

#include <cstdint>

#include "framework/MMU/PagedClassPool.h"

namespace UICSew {

class CStitchPoint {
    QEL_DECLARE_PAGED_POOL(CStitchPoint);

public:
    static constexpr std::uint32_t kTriple = 0x01;
    static constexpr std::uint32_t kKeep = 0x02;
    static constexpr std::uint32_t kRaw = 0x04;
    static constexpr std::uint32_t kDrop = 0x08;
    static constexpr std::uint32_t kSkip = 0x10;

    CStitchPoint(std::int32_t px, std::int32_t py, std::uint32_t pflags = 0) : flags(pflags), x(px), y(py) {}

    bool hasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }
    void setFlag(std::uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    void move(std::int32_t dx, std::int32_t dy)
    {
        x += dx;
        y += dy;
    }
    // x, y and flags; the feed starts at 0 and the copy has no successor.
    CStitchPoint* copy() const { return new CStitchPoint(x, y, flags); }

    // The last point of the chain that starts here.
    CStitchPoint* last();

    // The whole chain copied point by point; none for none.
    static CStitchPoint* copyChain(const CStitchPoint* first);
    static void freeChain(CStitchPoint* first);
    static void moveChain(CStitchPoint* first, std::int32_t dx, std::int32_t dy);
    // Links the chain in right after the point; answers the chain's last point.
    static CStitchPoint* insertChainAfter(CStitchPoint* point, CStitchPoint* chain);
    static std::int32_t countChain(const CStitchPoint* first);

    std::uint32_t flags = 0;
    std::int32_t x = 0;
    // The part of x made by the sideways feed; the needle stands at x - feedX.
    std::int32_t feedX = 0;
    std::int32_t y = 0;
    CStitchPoint* next = nullptr;
};

}  // namespace UICSew
