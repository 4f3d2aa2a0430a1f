// The trace channel "SDD" of the storage-device package.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(SDD)
