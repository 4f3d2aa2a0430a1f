// An extent in model units (tenths of a millimetre) with its y edges named by value: minY is
// the smallest y, maxY the largest. HGD::CRect calls the smallest y its top (and its setter
// takes the largest y second), while the embroidery views call the largest y the top; every
// piece of the embroidery UI that reads or builds an extent goes through this type instead of
// either name.
#pragma once

#include <cstdint>

#include "interfaces/HGD/HoopGeometry.h"
#include "platform/WrappingArithmetic.h"

namespace UICEby {

using host::wrappingAdd;
using host::wrappingSub;

struct CUICEbyExtent {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t minY = 0;
    std::int32_t maxY = 0;

    CUICEbyExtent() = default;
    CUICEbyExtent(std::int32_t l, std::int32_t r, std::int32_t low, std::int32_t high) : left(l), right(r), minY(low), maxY(high) {}

    static CUICEbyExtent of(const HGD::CRect& rect) { return {rect.getLeft(), rect.getRight(), rect.getLowY(), rect.getHighY()}; }
    HGD::CRect toRect() const
    {
        HGD::CRect rect;
        rect.set(left, maxY, right, minY);
        return rect;
    }

    // All four edges 0, as a rectangle with no content reads.
    bool isEmpty() const { return left == 0 && right == 0 && minY == 0 && maxY == 0; }
    // Both edges counted (wrapping for an extent over the whole long range).
    std::int32_t width() const { return wrappingAdd(wrappingSub(right, left), 1); }
    std::int32_t height() const { return wrappingAdd(wrappingSub(maxY, minY), 1); }
    // The middle, rounded down as HGD::CRect rounds it.
    std::int32_t centreX() const { return toRect().getCenterX(); }
    std::int32_t centreY() const { return toRect().getCenterY(); }

    void offset(std::int32_t dx, std::int32_t dy)
    {
        left = wrappingAdd(left, dx);
        right = wrappingAdd(right, dx);
        minY = wrappingAdd(minY, dy);
        maxY = wrappingAdd(maxY, dy);
    }
    CUICEbyExtent moved(std::int32_t dx, std::int32_t dy) const
    {
        CUICEbyExtent copy = *this;
        copy.offset(dx, dy);
        return copy;
    }
    // Grows over a non-empty other; an empty extent takes the other as it is.
    void unite(const CUICEbyExtent& other)
    {
        if (other.isEmpty()) return;
        if (isEmpty()) {
            *this = other;
            return;
        }
        if (other.left < left) left = other.left;
        if (other.right > right) right = other.right;
        if (other.minY < minY) minY = other.minY;
        if (other.maxY > maxY) maxY = other.maxY;
    }
    bool operator==(const CUICEbyExtent&) const = default;
};

}  // namespace UICEby
