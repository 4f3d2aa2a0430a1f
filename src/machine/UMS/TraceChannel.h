// The trace channels of the main-shaft drive: "UMS" for the package, and the channels of the
// classes that trace on their own ("UMS_CDrive", "UMS_CBrakeObserver"), all at level Warning
// by default.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UMS)

namespace UMS {

TCSI::CTraceChannel& driveChannel();
TCSI::CTraceChannel& brakeObserverChannel();

}  // namespace UMS
