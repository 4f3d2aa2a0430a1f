// The trace channel "LTOZorva" of the lower-thread observer (default level 3, Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(LTOZorva)
