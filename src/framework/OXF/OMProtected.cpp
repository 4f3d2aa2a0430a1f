/*
 * Owns an optional mutex; without one, lock and unlock do nothing.
 */
#include "framework/OXF/OMProtected.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSMutex.h"
#include "framework/OXF/OXF.h"

namespace OXF {

OMProtected::OMProtected() : mutex_(getOSFactory()->createMutex()) {}

OMProtected::OMProtected(bool createMutex) : mutex_(createMutex ? getOSFactory()->createMutex() : nullptr) {}

// The copy gets its own mutex, never the other's, so the two lock independently and each deletes
// its own.
OMProtected::OMProtected(const OMProtected& other)
    : mutex_(other.mutex_ ? getOSFactory()->createMutex() : nullptr)
{
}

OMProtected::~OMProtected()
{
    delete mutex_;
}

void OMProtected::lock() const
{
    if (mutex_) mutex_->lock();
}

void OMProtected::unlock() const
{
    if (mutex_) mutex_->unlock();
}

void OMProtected::initializeMutex()
{
    // A second call keeps the existing mutex.
    if (!mutex_) mutex_ = getOSFactory()->createMutex();
}

}  // namespace OXF
