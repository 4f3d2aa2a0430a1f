/*
 * Defines the channel that traceLine writes to.
 */
#include "machine/BCP/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(BCP, "BCP", TCSI::Level::Warning)
