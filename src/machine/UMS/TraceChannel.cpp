/*
 * Defines the trace channels of the main-shaft drive, one for the package and one for each class
 * listed, all created at Warning level. Each class channel lives as a static inside its own
 * function, which hands it out by reference.
 */
#include "machine/UMS/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UMS, "UMS", TCSI::Level::Warning)

// A class channel, made at load time like the package's.
#define QEL_UMS_CLASS_CHANNEL(function, name)                                   \
    TCSI::CTraceChannel& function()                                             \
    {                                                                           \
        static TCSI::CTraceChannel channel(name, TCSI::Level::Warning);         \
        return channel;                                                         \
    }                                                                           \
    namespace {                                                                 \
    [[maybe_unused]] TCSI::CTraceChannel& s_##function##AtLoad = function();    \
    }

namespace UMS {

// The static is made on the first call, so a caller running during static initialisation still
// gets a finished channel. The reference beside it, here s_driveChannelAtLoad, makes that call at
// load time, so the channel exists before anything traces to it.
QEL_UMS_CLASS_CHANNEL(driveChannel, "UMS_CDrive")
QEL_UMS_CLASS_CHANNEL(brakeObserverChannel, "UMS_CBrakeObserver")
QEL_UMS_CLASS_CHANNEL(positionControlChannel, "UMS_CPositionControl")
QEL_UMS_CLASS_CHANNEL(disableStartChannel, "UMS_CDisableStart")
QEL_UMS_CLASS_CHANNEL(immediatelyBeforeStartChannel, "UMS_CImmBeforeStart")
QEL_UMS_CLASS_CHANNEL(speedDistanceChannel, "UMS_CSpeedDistanceManager")
QEL_UMS_CLASS_CHANNEL(minTimeChannel, "UMS_CMinTimeManager")
QEL_UMS_CLASS_CHANNEL(tempStopChannel, "UMS_CTempStopControl")
QEL_UMS_CLASS_CHANNEL(blockingChannel, "UMS_CBlockingControl")
QEL_UMS_CLASS_CHANNEL(exceptionConsumerChannel, "UMS_CExceptionConsumer")
QEL_UMS_CLASS_CHANNEL(hammerObserverChannel, "UMS_CHammerobserver")

}  // namespace UMS
