// Which framework thread a reactive object runs on, and moving one to another thread before
// its behaviour starts (the thread watchdog moves its parasites onto the threads they watch).
#pragma once

namespace OXF {
class OMReactive;
class OMThread;
}  // namespace OXF

namespace OSSI {

OXF::OMThread* getThread(const OXF::OMReactive& reactive);
// A null thread puts the object on the framework main thread.
void setThread(OXF::OMReactive& reactive, OXF::OMThread* thread);

}  // namespace OSSI
