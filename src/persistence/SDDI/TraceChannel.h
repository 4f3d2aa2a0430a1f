// The trace channel "SDDI" of the storage-device interfaces.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(SDDI)
