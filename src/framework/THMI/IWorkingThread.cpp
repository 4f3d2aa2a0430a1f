/*
 * Gives the worker thread interface its virtual destructor's definition.
 */
#include "framework/THMI/IWorkingThread.h"

namespace THMI {

IWorkingThread::~IWorkingThread() = default;

}  // namespace THMI
