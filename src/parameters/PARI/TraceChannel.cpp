/*
 * Defines the PARI trace channel with Warning as its level.
 */
#include "parameters/PARI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PARI, "PARI", TCSI::Level::Warning)
