// The trace channel "CCV" of the condition-checking subsystem (default level Warning).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(CCV)
