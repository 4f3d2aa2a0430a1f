// The trace channels of the stepper command package: "UHD" for the runner, the commands, the
// executors and the window trigger, and " StepperPos" (with its leading blank), the channel of
// the runners' position observables.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UHD)

namespace UHD {
TCSI::CTraceChannel& stepperPosChannel();
}
