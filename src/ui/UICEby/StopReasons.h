// What the embroidery controller raises for the StopReason of the module's stitching-stopped
// report: 0 and 1 a finished layer (a finished design on the last layer), 2 begin secured,
// 3 stopped by the user, 4 thread breakage, 5 next stitch out of the hoop (a finished design
// when no later stitch lies inside), 6 the user's choice in a message box, any other none.
#pragma once

#include <cstdint>

namespace UICEby {

enum class EStopOutcome : std::int32_t {
    kNone = 0,
    kEvent,     // raise the event id
    kAskUser,   // show the box "htm://m2.htm"; the answer picks stopped-by-user or thread breakage
};

struct SStopReaction {
    EStopOutcome outcome;
    std::int16_t eventId;  // 0 unless kEvent
};

SStopReaction stopReactionOf(std::int32_t stopReason, bool onLastStopLayer, bool laterStitchInHoop);

}  // namespace UICEby
