// The recursive mutex of the packages and its scoped guard. The guard leaves the mutex
// alone while the OS service's locking-disabled query answers yes.
#pragma once

namespace OSSI {

class CMutex {
public:
    CMutex();
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void lock();
    void unlock();

private:
    struct Impl;
    Impl* m_impl;
};

class CMutexGuard {
public:
    explicit CMutexGuard(CMutex& mutex);
    ~CMutexGuard();
    CMutexGuard(const CMutexGuard&) = delete;
    CMutexGuard& operator=(const CMutexGuard&) = delete;

private:
    CMutex& m_mutex;
    bool m_locked;
};

}  // namespace OSSI
