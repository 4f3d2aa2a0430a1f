// The process-wide OS service: time stamps and time arithmetic, atomic counters, the
// lock-protected index rings of the memory pools, memory figures, OS texts and thread names.
// The callbacks live in process-wide slots so that the static helpers need no instance.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "framework/TCSI/Assertion.h"

namespace OSSI {

class CMutex;

// A point in time: microseconds (0 to 999,999) and seconds.
struct CTimeValue {
    std::uint32_t microseconds = 0;
    std::uint32_t seconds = 0;
};

// The raw value of the high-resolution counter.
using TimeStamp = std::int64_t;

class IOSServiceMGR {
public:
    using TimeStampFn = void (*)(TimeStamp& stamp);
    using ElapsedMicrosecondsFn = std::int32_t (*)(TimeStamp start, TimeStamp end);
    using TimeDifferenceFn = void (*)(const CTimeValue& earlier, const CTimeValue& later,
                                      CTimeValue& difference);
    using CurrentTimeFn = void (*)(CTimeValue& now);
    using RingPutFn = bool (*)(std::uint16_t* ring, std::uint16_t* writeIndex,
                               const std::uint16_t* readIndex, std::uint16_t value,
                               std::uint16_t length);
    using RingGetFn = std::uint16_t (*)(std::uint16_t* ring, std::uint16_t* readIndex,
                                        const std::uint16_t* writeIndex, std::uint16_t length);
    using Counter32Fn = std::int32_t (*)(std::int32_t* counter);
    using Counter16Fn = std::uint16_t (*)(std::uint16_t* counter);
    using LockingDisabledFn = bool (*)(const CMutex& mutex);

    // The OS callbacks, in the order the service installs them. A missing one is null.
    struct Callbacks {
        TimeStampFn timeStamp = nullptr;
        ElapsedMicrosecondsFn elapsedMicroseconds = nullptr;
        TimeDifferenceFn timeDifference = nullptr;
        CurrentTimeFn currentTime = nullptr;
        RingPutFn ringPut = nullptr;
        RingGetFn ringGet = nullptr;
        Counter32Fn interlockedIncrement = nullptr;
        Counter32Fn interlockedDecrement = nullptr;
        Counter16Fn incrementCounter = nullptr;
        Counter16Fn decrementCounter = nullptr;
        LockingDisabledFn lockingDisabled = nullptr;
    };

    using AbortHandler = void (*)(std::uint32_t where, const char* text);
    using Handler = void (*)();
    using MemoryWatchHook = void (*)(std::uint32_t limit, std::uint32_t excess);

    explicit IOSServiceMGR(const Callbacks& callbacks);
    virtual ~IOSServiceMGR();
    IOSServiceMGR(const IOSServiceMGR&) = delete;
    IOSServiceMGR& operator=(const IOSServiceMGR&) = delete;

    virtual const char* getOSName() const = 0;
    // (limit - used) / unit from getMemoryUsage; 0 when unit is 0.
    virtual std::uint32_t getFreeMemory(std::uint32_t unit) const = 0;
    virtual void getMemoryUsage(std::uint32_t& limit, std::uint32_t& used) const = 0;
    virtual void getHeapUsage(std::uint32_t& limit, std::uint32_t& used) const = 0;
    virtual void getOSVersion(std::string& text) const = 0;
    virtual void setAbortHandler(AbortHandler handler) = 0;
    // The handler slot that follows the abort handler.
    virtual void setSecondaryHandler(Handler handler) = 0;
    virtual void setThreadName(std::uint32_t threadId, const char* name) = 0;

    static void setInstance(IOSServiceMGR* manager);
    static IOSServiceMGR& getInstance();
    static void deleteInstance();
    static void setMemoryWatchHook(MemoryWatchHook hook);

    static void getTimeStamp(TimeStamp& stamp) { slot(s_timeStamp)(stamp); }
    static std::int32_t getElapsedMicroseconds(TimeStamp start, TimeStamp end)
    {
        return slot(s_elapsedMicroseconds)(start, end);
    }
    static void getTimeDifference(const CTimeValue& earlier, const CTimeValue& later,
                                  CTimeValue& difference)
    {
        slot(s_timeDifference)(earlier, later, difference);
    }
    static void getCurrentTime(CTimeValue& now) { slot(s_currentTime)(now); }
    // Stores value at the write index and advances it; false when the ring has just overrun.
    static bool ringPut(std::uint16_t* ring, std::uint16_t* writeIndex,
                        const std::uint16_t* readIndex, std::uint16_t value, std::uint16_t length)
    {
        return slot(s_ringPut)(ring, writeIndex, readIndex, value, length);
    }
    // Takes the value at the read index and advances it; 0xFFFF when the ring is empty.
    static std::uint16_t ringGet(std::uint16_t* ring, std::uint16_t* readIndex,
                                 const std::uint16_t* writeIndex, std::uint16_t length)
    {
        return slot(s_ringGet)(ring, readIndex, writeIndex, length);
    }
    static std::int32_t interlockedIncrement(std::int32_t* counter)
    {
        return slot(s_interlockedIncrement)(counter);
    }
    static std::int32_t interlockedDecrement(std::int32_t* counter)
    {
        return slot(s_interlockedDecrement)(counter);
    }
    static std::uint16_t incrementCounter(std::uint16_t* counter)
    {
        return slot(s_incrementCounter)(counter);
    }
    static std::uint16_t decrementCounter(std::uint16_t* counter)
    {
        return slot(s_decrementCounter)(counter);
    }
    // True once an OS service has installed the counters and rings (they stay installed after
    // it is deleted); until then nothing that counts through them may run.
    static bool areCallbacksInstalled()
    {
        return s_incrementCounter.load(std::memory_order_acquire) != nullptr &&
               s_ringGet.load(std::memory_order_acquire) != nullptr;
    }
    // The installed locking-disabled query, or null.
    static LockingDisabledFn getLockingDisabledQuery()
    {
        return s_lockingDisabled.load(std::memory_order_acquire);
    }

private:
    template <class Fn>
    static Fn slot(const std::atomic<Fn>& s)
    {
        Fn fn = s.load(std::memory_order_acquire);
        QEL_ASSERT(fn != nullptr);
        return fn;
    }

    static std::atomic<TimeStampFn> s_timeStamp;
    static std::atomic<ElapsedMicrosecondsFn> s_elapsedMicroseconds;
    static std::atomic<TimeDifferenceFn> s_timeDifference;
    static std::atomic<CurrentTimeFn> s_currentTime;
    static std::atomic<RingPutFn> s_ringPut;
    static std::atomic<RingGetFn> s_ringGet;
    static std::atomic<Counter32Fn> s_interlockedIncrement;
    static std::atomic<Counter32Fn> s_interlockedDecrement;
    static std::atomic<Counter16Fn> s_incrementCounter;
    static std::atomic<Counter16Fn> s_decrementCounter;
    static std::atomic<LockingDisabledFn> s_lockingDisabled;
};

}  // namespace OSSI
