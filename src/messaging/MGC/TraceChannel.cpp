/*
 * Defines the "MGC" trace channel its header declares, with default level Info.
 */
#include "messaging/MGC/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MGC, "MGC", TCSI::Level::Info)
