// The program entry's channel "MAIN": what a person starting qel needs to know (the data
// folder, the registry file, the port, that the system is up). At level Info by default, so
// its lines are on the console.
#pragma once

#include "framework/TCSI/CTraceChannel.h"

QEL_DECLARE_TRACE_CHANNEL(MAIN)
