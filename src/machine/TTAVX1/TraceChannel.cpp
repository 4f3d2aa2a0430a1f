/*
 * Defines the trace channels of the package. Each dynamic channel is a function-local static built
 * at the first call, and a reference at namespace level makes that call during static
 * initialisation, so the channel exists before anything traces to it.
 */
#include "machine/TTAVX1/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(TTAVX1, "TTAVX1", TCSI::Level::Warning)

namespace TTAVX1 {

// The function name is pasted into the name of the reference, so several uses in one file do not
// clash.
#define QEL_TTAVX1_CHANNEL(function, name)                                \
    TCSI::CTraceChannel& function()                                       \
    {                                                                     \
        static TCSI::CTraceChannel channel(name, TCSI::Level::Warning);   \
        return channel;                                                   \
    }                                                                     \
    namespace {                                                           \
    [[maybe_unused]] TCSI::CTraceChannel& s_##function##AtLoad = function(); \
    }

QEL_TTAVX1_CHANNEL(dynamicChannel, "TTAVX1_DynamicThreadTension")
QEL_TTAVX1_CHANNEL(nbcNpxChannel, "TTAVX1_DynamicNBCNPX")
QEL_TTAVX1_CHANNEL(nbcFfxChannel, "TTAVX1_DynamicNBCFFX")
QEL_TTAVX1_CHANNEL(ffxChannel, "TTAVX1_DynamicFFX")

#undef QEL_TTAVX1_CHANNEL

}  // namespace TTAVX1
