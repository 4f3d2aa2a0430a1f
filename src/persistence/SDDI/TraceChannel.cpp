/*
 * Defines the SDDI trace channel, with Warning as its level.
 */
#include "persistence/SDDI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(SDDI, "SDDI", TCSI::Level::Warning)
