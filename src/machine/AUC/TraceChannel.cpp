/*
 * Defines the trace channel AUC with Warning as its default level.
 */
#include "machine/AUC/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(AUC, "AUC", TCSI::Level::Warning)
