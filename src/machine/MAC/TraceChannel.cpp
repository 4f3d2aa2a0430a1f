/*
 * Defines the MAC trace channel with Warning as its level argument.
 */
#include "machine/MAC/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MAC, "MAC", TCSI::Level::Warning)
