// The trace channel "UICW6" of the main UI application (its windows, functions and
// sub-applications).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UICZorva)
