/*
 * Defines the package's trace channels; a reference at namespace scope creates the position
 * channel during static initialisation.
 */
#include "io/UHD/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UHD, "UHD", TCSI::Level::Warning)

namespace UHD {

TCSI::CTraceChannel& stepperPosChannel()
{
    static TCSI::CTraceChannel channel(" StepperPos", TCSI::Level::Warning);
    return channel;
}

namespace {
[[maybe_unused]] TCSI::CTraceChannel& s_positionChannelAtLoad = stepperPosChannel();
}

}  // namespace UHD
