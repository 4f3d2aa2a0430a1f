/*
 * Defines the trace channel that this package's QEL_TRACE calls use.
 */
#include "machine/LTOZorva/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(LTOZorva, "LTOZorva", TCSI::Level::Warning)
