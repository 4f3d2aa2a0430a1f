/*
 * Holds the single definition behind the USC declaration in the header.
 */
#include "machine/USC/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(USC, "USC", TCSI::Level::Warning)
