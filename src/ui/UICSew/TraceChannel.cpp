/*
 * Defines the sewing UI's trace channel with level Warning.
 */
#include "ui/UICSew/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICSew, "UICSew", TCSI::Level::Warning)
