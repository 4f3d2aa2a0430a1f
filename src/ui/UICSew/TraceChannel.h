// The trace channel "UICSew" of the sewing UI.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UICSew)
