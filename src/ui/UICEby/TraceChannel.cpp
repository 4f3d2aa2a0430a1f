/*
 * Holds the single definition of the channel its header declares.
 */
#include "ui/UICEby/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(UICEby, "UICEby", TCSI::Level::Warning)
