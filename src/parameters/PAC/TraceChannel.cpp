/*
 * Defines the PAC trace channel, which starts at level Warning.
 */
#include "parameters/PAC/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PAC, "PAC", TCSI::Level::Warning)
