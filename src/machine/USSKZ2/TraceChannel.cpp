/*
 * Holds the one definition of the channel its header declares.
 */
#include "machine/USSKZ2/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(USSKZ2, "USS", TCSI::Level::Warning)
