/*
 * Defines the trace channel that the serialisation package writes to, at Warning level.
 */
#include "serialisation/SERI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(SERI, "SERI", TCSI::Level::Warning)
