/*
 * Gives the channel declared in the header its definition, with level Warning.
 */
#include "persistence/FSAWin32/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(FSAWin32, "FSAWin32", TCSI::Level::Warning)
