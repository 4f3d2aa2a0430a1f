// Walks over the coordinates of the design engine's designs and stop layers.
#pragma once

#include <cstdint>

#include "interfaces/UEPI/Designs.h"

namespace UICEby::design_walks {

template <class Iterator>
std::int32_t countOf(const UEPI::CIteratorAccess<Iterator*>& access)
{
    return access.get() == nullptr ? 0 : access.get()->getCount();
}

// Calls visit with each coordinate of the design and its global index until it answers false.
template <class Visit>
inline void forEachCoordinate(UEPI::IDesign* design, Visit visit)
{
    if (design == nullptr) return;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    design->getStitches(stitches);
    if (stitches.get() == nullptr) return;
    std::int32_t index = 0;
    while (const UEPI::IStitchCoord* c = stitches.get()->next()) {
        if (!visit(*c, index++)) return;
    }
}

template <class Visit>
inline void forEachLayerCoordinate(UEPI::IStopLayer* layer, Visit visit)
{
    if (layer == nullptr) return;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> stitches;
    layer->getStitches(stitches);
    if (stitches.get() == nullptr) return;
    std::int32_t index = 0;
    while (const UEPI::IStitchCoord* c = stitches.get()->next()) {
        if (!visit(*c, index++)) return;
    }
}

// A coordinate towards zero as a long; one beyond the long range (or not a number, from damaged
// design data) gives the least long, as the machine's conversion does.
inline std::int32_t truncatedCoordinate(float value)
{
    if (!(value >= -2147483648.0F && value < 2147483648.0F)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

inline void truncatedPosition(const UEPI::IStitchCoord& c, std::int32_t& x, std::int32_t& y)
{
    float fx = 0.0F;
    float fy = 0.0F;
    c.getPosition(fx, fy);
    x = truncatedCoordinate(fx);
    y = truncatedCoordinate(fy);
}

}  // namespace UICEby::design_walks
