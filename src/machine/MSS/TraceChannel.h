// The trace channel "MSSKZ2" of the manual speed sensor (default level 3, Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(MSSKZ2)
