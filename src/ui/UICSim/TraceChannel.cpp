/*
 * Defines the channel that the header declares, with level Warning.
 */
#include "ui/UICSim/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICSim, "UICSim", TCSI::Level::Warning)
