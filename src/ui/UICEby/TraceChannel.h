// The trace channel "UICEby" of the embroidery UI (warnings and more severe by default).
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(UICEby)
