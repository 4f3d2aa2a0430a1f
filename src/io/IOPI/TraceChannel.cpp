/*
 * Defines the package's trace channel, with Warning as its level.
 */
#include "io/IOPI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(IOPI, "IOPI", TCSI::Level::Warning)
