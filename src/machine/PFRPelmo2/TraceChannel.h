// The trace channel "PFRPelmo2" of the presser-foot recognition, at level Warning.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(PFRPelmo2)
