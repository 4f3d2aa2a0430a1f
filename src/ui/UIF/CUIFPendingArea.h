// The UI framework's deferred redraw: widgets that change add their area to the pending areas
// instead of drawing at once; flushInvalidArea, which the window thread runs before it waits,
// invalidates each pending area on the presentation manager, lets it draw and clears them, so
// that many changes cost few redraws. Areas that overlap, or whose common bounding rectangle
// is no larger than the two together, become one; areas apart stay apart (a blinking mark in
// one corner and a clock in another never redraw the screen between them), at most
// kMaxAreas of them (beyond, the two that join at the least cost are joined). Window thread
// only.
#pragma once

#include <cstddef>

#include "platform/peg/PegTypes.h"

namespace UIF {

class CUIFPendingArea {
public:
    static constexpr std::size_t kMaxAreas = 8;

    static void invalidateRect(const PegRect& rect);
    static bool isPending();
    // The bounding rectangle of the pending areas (empty when none is pending).
    static const PegRect& getArea();
    // Nothing when no area is pending or no presentation manager is installed.
    static void flushInvalidArea();
};

}  // namespace UIF
