// The trace channels of the main-shaft drive: "UMS" for the package, and the channels of the
// classes that trace on their own ("UMS_CDrive", "UMS_CBrakeObserver", "UMS_CPositionControl"
// and the rest below), all at level Warning by default.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UMS)

namespace UMS {

TCSI::CTraceChannel& driveChannel();
TCSI::CTraceChannel& brakeObserverChannel();
TCSI::CTraceChannel& positionControlChannel();
TCSI::CTraceChannel& disableStartChannel();
TCSI::CTraceChannel& immediatelyBeforeStartChannel();
TCSI::CTraceChannel& speedDistanceChannel();
TCSI::CTraceChannel& minTimeChannel();
TCSI::CTraceChannel& tempStopChannel();
TCSI::CTraceChannel& blockingChannel();
TCSI::CTraceChannel& exceptionConsumerChannel();
TCSI::CTraceChannel& hammerObserverChannel();

}  // namespace UMS
