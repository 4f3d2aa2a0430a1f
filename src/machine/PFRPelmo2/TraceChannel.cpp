/*
 * Defines the trace channel of the presser-foot recognition at level Warning.
 */
#include "machine/PFRPelmo2/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PFRPelmo2, "PFRPelmo2", TCSI::Level::Warning)
