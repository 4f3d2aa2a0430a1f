/*
 * Holds the one definition behind the channel that the header declares.
 */
#include "app/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(MAIN, "MAIN", TCSI::Level::Info)
