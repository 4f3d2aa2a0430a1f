// Process-wide operations of the execution framework that the OS layer stands on: the OS
// factory, the shutting-down flag and the hand-over of ending threads' handles.
#pragma once

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class OMOSFactory;

// The process's OS factory, built on first use and destroyed at process exit.
OMOSFactory* getOSFactory();

// Once set, tick and idle timers stop calling back.
bool isShuttingDown();
void setShuttingDown(bool shuttingDown);

// Takes the handle of a thread that is ending itself and closes it once the thread has ended.
void closeHandleLater(OMOSThreadHandle handle);

}  // namespace OXF
