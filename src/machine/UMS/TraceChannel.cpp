#include "machine/UMS/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UMS, "UMS", TCSI::Level::Warning)

namespace UMS {

TCSI::CTraceChannel& driveChannel()
{
    static TCSI::CTraceChannel channel("UMS_CDrive", TCSI::Level::Warning);
    return channel;
}

TCSI::CTraceChannel& brakeObserverChannel()
{
    static TCSI::CTraceChannel channel("UMS_CBrakeObserver", TCSI::Level::Warning);
    return channel;
}

namespace {
[[maybe_unused]] TCSI::CTraceChannel& s_driveChannelAtLoad = driveChannel();
[[maybe_unused]] TCSI::CTraceChannel& s_brakeObserverChannelAtLoad = brakeObserverChannel();
}  // namespace

}  // namespace UMS
