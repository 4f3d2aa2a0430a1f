/*
 * Defines the UICI channel with Warning as its level.
 */
#include "ui/UICI/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICI, "UICI", TCSI::Level::Warning)
