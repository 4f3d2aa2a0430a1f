// How the message package asks the thread manager about the calling thread.
#pragma once

#include <cstdint>

namespace OXF {
class OMThread;
}

namespace MSGI {

// The calling thread's framework thread as the thread manager knows it; null for a thread it
// does not know, for the framework main thread and while no thread manager exists.
OXF::OMThread* findCallingWorkerThread();
// The OS priority the thread manager gives the thread.
std::int32_t getThreadPriority(const OXF::OMThread& thread);

}  // namespace MSGI
