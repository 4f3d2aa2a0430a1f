// The trace channel "UICUtil" of the UI parts every UI application shares.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UICUtil)
