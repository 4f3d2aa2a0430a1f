/*
 * Defines the trace channel that the header declares.
 */
#include "system/PDOKZ2/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PDOKZ2, "PDOKZ2", TCSI::Level::FatalError)
