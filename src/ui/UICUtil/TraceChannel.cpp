/*
 * Gives the shared channel its definition, with Warning as its level.
 */
#include "ui/UICUtil/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICUtil, "UICUtil", TCSI::Level::Warning)
