// The trace channel "UICSrc" of the service UI.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UICSrc)
