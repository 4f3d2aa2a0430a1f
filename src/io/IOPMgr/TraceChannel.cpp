/*
 * Defines the manager's trace channel with level Warning as its setting.
 */
#include "io/IOPMgr/TraceChannel.h"

QEL_DEFINE_TRACE_CHANNEL(IOPMgr, "IOPMgr", TCSI::Level::Warning)
