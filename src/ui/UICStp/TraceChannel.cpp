/*
 * Gives the declared channel its definition, with Warning as its level.
 */
#include "ui/UICStp/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICStp, "UICStp", TCSI::Level::Warning)
