/*
 * Defines the SPDS trace channel with Warning as its level.
 */
#include "messaging/SPDS/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(SPDS, "SPDS", TCSI::Level::Warning)
