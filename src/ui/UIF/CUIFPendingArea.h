// The UI framework's deferred redraw: widgets that change add their area to one pending area
// instead of drawing at once; flushInvalidArea, which the window thread runs before it waits,
// invalidates that area on the presentation manager, lets it draw and clears it, so that many
// changes cost one redraw. Window thread only.
#pragma once

#include "platform/peg/PegTypes.h"

namespace UIF {

class CUIFPendingArea {
public:
    static void invalidateRect(const PegRect& rect);
    static bool isPending();
    static const PegRect& getArea();
    // Nothing when no area is pending or no presentation manager is installed.
    static void flushInvalidArea();
};

}  // namespace UIF
