// The trace channel "PAC" of the parameter controller (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PAC)
