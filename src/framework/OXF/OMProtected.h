// A base that owns one lazily created OS mutex (OMProtected), and the scope guard that holds it
// (OMResourceGuard). Used by the framework's own classes and by packages for their locks.
#pragma once

namespace OXF {

class OMOSMutex;

class OMProtected {
public:
    // Creates the mutex at once.
    OMProtected();
    // Creates the mutex only when createMutex is true (initializeMutex creates it later).
    explicit OMProtected(bool createMutex);
    // Has a mutex of its own when the other one has one.
    OMProtected(const OMProtected& other);
    OMProtected& operator=(const OMProtected&) = delete;
    virtual ~OMProtected();

    // Both do nothing while no mutex exists. The mutex is recursive.
    void lock() const;
    void unlock() const;
    void initializeMutex();
    bool hasMutex() const { return mutex_ != nullptr; }

private:
    OMOSMutex* mutex_ = nullptr;
};

class OMResourceGuard {
public:
    explicit OMResourceGuard(const OMProtected& guarded) : guarded_(guarded) { guarded_.lock(); }
    ~OMResourceGuard() { guarded_.unlock(); }
    OMResourceGuard(const OMResourceGuard&) = delete;
    OMResourceGuard& operator=(const OMResourceGuard&) = delete;

private:
    const OMProtected& guarded_;
};

}  // namespace OXF
