/*
 * Defines the channel its header declares, with Warning as its level.
 */
#include "persistence/SDD/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(SDD, "SDD", TCSI::Level::Warning)
