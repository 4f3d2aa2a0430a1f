/*
 * Defines, once for the program, the channel that the header declares.
 */
#include "commands/CCV/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(CCV, "CCV", TCSI::Level::Warning)
