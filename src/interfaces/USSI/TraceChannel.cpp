/*
 * Defines the trace channel "USSI" with Warning as its default level.
 */
#include "interfaces/USSI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(USSI, "USSI", TCSI::Level::Warning)
