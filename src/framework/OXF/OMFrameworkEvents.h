// The framework's own events: the null event of completion steps, the start-behaviour and
// termination events embedded in every reactive object and the end-thread event embedded in
// every thread.
#pragma once

#include "framework/OXF/OMEvent.h"

namespace OXF {

// A local object offered to the active leaf state during null steps.
class OMNullEvent final : public OMEvent {
public:
    OMNullEvent() : OMEvent(OMNullEventId) {}
};

// Static: never deleted by the framework.
class OMStartBehaviorEvent final : public OMEvent {
public:
    OMStartBehaviorEvent() : OMEvent(OMStartBehaviorEventId) { setDeleteAfterConsume(false); }
};

// Static: never deleted by the framework.
class OMEndThreadEvent final : public OMEvent {
public:
    OMEndThreadEvent() : OMEvent(OMEndThreadEventId) { setDeleteAfterConsume(false); }
};

// Static; its owner marks it as a framework event.
class OMReactiveTerminationEvent final : public OMEvent {
public:
    OMReactiveTerminationEvent() : OMEvent(OMTerminationEventId) { setDeleteAfterConsume(false); }
};

}  // namespace OXF
