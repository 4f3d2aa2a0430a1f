/*
 * Defines the EXM trace channel declared in the header, with Warning as its level.
 */
#include "system/EXM/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(EXM, "EXM", TCSI::Level::Warning)
