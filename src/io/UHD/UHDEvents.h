// The events of the stepper command runner and the composite command (ids 27213 to 27218).
// They carry nothing; their receivers own them as members, made once with delete-after-consume
// off and sent again and again, so that callbacks from foreign threads never allocate.
#pragma once

#include <cstdint>

#include "framework/OXF/OMEvent.h"

namespace UHD {

template <std::int16_t Id>
struct TMemberEvent : OXF::OMEventOf<Id> {
    TMemberEvent() { this->setDeleteAfterConsume(false); }
};

using evStepperCmdPrepared = TMemberEvent<27213>;
using evStepperCmdTriggered = TMemberEvent<27214>;
using evStepperCmdDone = TMemberEvent<27215>;
using evStepperCmdCheckPendingCmd = TMemberEvent<27216>;
using evStepperCmdAbort = TMemberEvent<27217>;
using evStepperCmdFailed = TMemberEvent<27218>;

}  // namespace UHD
