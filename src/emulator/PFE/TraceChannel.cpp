/*
 * Defines the PFE trace channel, with Warning as its level.
 */
#include "emulator/PFE/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PFE, "PFE", TCSI::Level::Warning)
