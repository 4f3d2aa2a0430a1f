#include "framework/OSSI/CMutex.h"

#include <mutex>

#include "framework/OSSI/IOSServiceMGR.h"

namespace OSSI {

struct CMutex::Impl {
    std::recursive_mutex mutex;
};

CMutex::CMutex() : m_impl(new Impl) {}

CMutex::~CMutex()
{
    delete m_impl;
}

void CMutex::lock()
{
    m_impl->mutex.lock();
}

void CMutex::unlock()
{
    m_impl->mutex.unlock();
}

namespace {
bool shouldLock(const CMutex& mutex)
{
    IOSServiceMGR::LockingDisabledFn disabled = IOSServiceMGR::getLockingDisabledQuery();
    return disabled == nullptr || !disabled(mutex);
}
}  // namespace

// The decision taken at construction also holds for the unlock, so the two always pair.
CMutexGuard::CMutexGuard(CMutex& mutex) : m_mutex(mutex), m_locked(shouldLock(mutex))
{
    if (m_locked) m_mutex.lock();
}

CMutexGuard::~CMutexGuard()
{
    if (m_locked) m_mutex.unlock();
}

}  // namespace OSSI
