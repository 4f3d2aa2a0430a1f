/*
 * Holds the single definition of the channel declared in the header.
 */
#include "interfaces/EBYI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(EBYI, "EBYI", TCSI::Level::Warning)
