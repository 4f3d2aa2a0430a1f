/*
 * Defines the channel once, for every source that includes its header.
 */
#include "machine/ASL/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(ASL, "ASL", TCSI::Level::Warning)
