/*
 * Defines the trace channel that the package's trace templates write to.
 */
#include "machine/ADX/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(ADX, "ADX", TCSI::Level::Warning)
