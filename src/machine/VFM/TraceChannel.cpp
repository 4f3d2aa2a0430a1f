/*
 * Holds the one definition of the channel declared in the header.
 */
#include "machine/VFM/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(VFM, "VFM", TCSI::Level::Warning)
