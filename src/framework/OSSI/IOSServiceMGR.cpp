/*
 * Holds the callback slots behind the static helpers, and the one registered manager. Constructing
 * a manager fills the slots, and the helpers work from then on, even before setInstance.
 * getInstance needs setInstance first, while the helpers and the memory-watch hook need no
 * instance.
 */
#include "framework/OSSI/IOSServiceMGR.h"

#include "framework/OSSI/CMemoryAccount.h"
#include "framework/UTIL/CInstanceSlot.h"

namespace OSSI {

// The slots are constant-initialised to null, so a static initialiser in another source can
// install or test callbacks before this source's dynamic initialisation has run.
std::atomic<IOSServiceMGR::TimeStampFn> IOSServiceMGR::s_timeStamp{nullptr};
std::atomic<IOSServiceMGR::ElapsedMicrosecondsFn> IOSServiceMGR::s_elapsedMicroseconds{nullptr};
std::atomic<IOSServiceMGR::TimeDifferenceFn> IOSServiceMGR::s_timeDifference{nullptr};
std::atomic<IOSServiceMGR::CurrentTimeFn> IOSServiceMGR::s_currentTime{nullptr};
std::atomic<IOSServiceMGR::RingPutFn> IOSServiceMGR::s_ringPut{nullptr};
std::atomic<IOSServiceMGR::RingGetFn> IOSServiceMGR::s_ringGet{nullptr};
std::atomic<IOSServiceMGR::Counter32Fn> IOSServiceMGR::s_interlockedIncrement{nullptr};
std::atomic<IOSServiceMGR::Counter32Fn> IOSServiceMGR::s_interlockedDecrement{nullptr};
std::atomic<IOSServiceMGR::Counter16Fn> IOSServiceMGR::s_incrementCounter{nullptr};
std::atomic<IOSServiceMGR::Counter16Fn> IOSServiceMGR::s_decrementCounter{nullptr};
std::atomic<IOSServiceMGR::LockingDisabledFn> IOSServiceMGR::s_lockingDisabled{nullptr};

namespace {
UTIL::CInstanceSlot<IOSServiceMGR> s_instance;
}

// The slots keep their callbacks after the manager is gone, so that pools and counted
// objects that outlive it at the end of the process still work.
IOSServiceMGR::IOSServiceMGR(const Callbacks& c)
{
    // Pairs with the acquire load in slot(). Each slot is published by itself: a thread running
    // during construction can find some callbacks installed and others still null.
    constexpr auto release = std::memory_order_release;
    // A null member overwrites what an earlier manager installed, and the matching helper then
    // fails its check when called.
    s_timeStamp.store(c.timeStamp, release);
    s_elapsedMicroseconds.store(c.elapsedMicroseconds, release);
    s_timeDifference.store(c.timeDifference, release);
    s_currentTime.store(c.currentTime, release);
    s_ringPut.store(c.ringPut, release);
    s_ringGet.store(c.ringGet, release);
    s_interlockedIncrement.store(c.interlockedIncrement, release);
    s_interlockedDecrement.store(c.interlockedDecrement, release);
    s_incrementCounter.store(c.incrementCounter, release);
    s_decrementCounter.store(c.decrementCounter, release);
    // Null is a valid value here: CMutexGuard then takes its mutex every time.
    s_lockingDisabled.store(c.lockingDisabled, release);
}

IOSServiceMGR::~IOSServiceMGR() = default;

void IOSServiceMGR::setInstance(IOSServiceMGR* manager)
{
    s_instance.set(manager);
}

IOSServiceMGR& IOSServiceMGR::getInstance()
{
    IOSServiceMGR* manager = s_instance.get();
    QEL_ASSERT(manager != nullptr);
    return *manager;
}

void IOSServiceMGR::deleteInstance()
{
    // The registered manager must come from new, because it is deleted here.
    delete s_instance.take();
}

void IOSServiceMGR::setMemoryWatchHook(MemoryWatchHook hook)
{
    CMemoryAccount::global().setMemoryWatchHook(hook);
}

}  // namespace OSSI
