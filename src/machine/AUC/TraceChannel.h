// The trace channel "AUC" of the update controller; its default level is 3 ("Warning").
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(AUC)
