/*
 * Forwards the OS layer's counting semaphore to a host semaphore, turning a negative timeout into
 * a wait without limit.
 */
#include "framework/OXF/NTSemaphore.h"

namespace OXF {

NTSemaphore::NTSemaphore(std::int32_t initialCount, std::int32_t maximumCount)
    : semaphore_(initialCount, maximumCount)
{
}

void NTSemaphore::signal()
{
    semaphore_.signal();
}

bool NTSemaphore::wait(std::int32_t milliseconds)
{
    return semaphore_.wait(milliseconds < 0 ? host::forever : host::Milliseconds(milliseconds));
}

}  // namespace OXF
