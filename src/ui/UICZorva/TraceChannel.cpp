/*
 * Defines the module's trace channel, with Warning as its level.
 */
#include "ui/UICZorva/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICZorva, "UICW6", TCSI::Level::Warning)
