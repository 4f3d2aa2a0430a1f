/*
 * Defines the UICSrc trace channel declared in the header, with level Warning.
 */
#include "ui/UICSrc/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICSrc, "UICSrc", TCSI::Level::Warning)
