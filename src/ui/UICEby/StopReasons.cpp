/*
 * Maps a stop reason to a reaction without keeping any state. The layer flag matters for reasons 0
 * and 1 alone, the hoop flag for reason 5 alone.
 */
#include "ui/UICEby/StopReasons.h"

#include "ui/UICEby/UICEbyEvents.h"

namespace UICEby {

SStopReaction stopReactionOf(std::int32_t stopReason, bool onLastStopLayer, bool laterStitchInHoop)
{
    auto event = [](std::int16_t id) { return SStopReaction{EStopOutcome::kEvent, id}; };
    switch (stopReason) {
    case 0:
    case 1:
        return event(onLastStopLayer ? kevUICEbyStitchingStoppedDesignFinished : kevUICEbyStitchingStoppedLayerFinished);
    case 2: return event(kevUICEbyStitchingStoppedBeginSecured);
    case 3: return event(kevUICEbyStitchingStoppedByUser);
    case 4: return event(kevUICEbyThreadBreakage);
    case 5:
        // With no later stitch inside the hoop nothing is left to sew, so the design counts as
        // finished.
        return event(laterStitchInHoop ? kevUICEbyStitchingStoppedNextStitchOutOfHoop : kevUICEbyStitchingStoppedDesignFinished);
    case 6: return SStopReaction{EStopOutcome::kAskUser, 0};
    default: return SStopReaction{EStopOutcome::kNone, 0};
    }
}

}  // namespace UICEby
