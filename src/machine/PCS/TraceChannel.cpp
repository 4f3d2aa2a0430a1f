/*
 * Gives the channel declared in the header its single definition, which must not be repeated
 * elsewhere.
 */
#include "machine/PCS/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(PCS, "PCS", TCSI::Level::Warning)
