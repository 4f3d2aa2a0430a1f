/*
 * Defines the "MSB" trace channel its header declares, with default level Warning.
 */
#include "messaging/MSB/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MSB, "MSB", TCSI::Level::Warning)
