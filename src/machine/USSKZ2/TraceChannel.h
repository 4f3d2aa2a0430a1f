// The trace channel "USS" of the upper-shaft security (default level 3, Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(USSKZ2)
