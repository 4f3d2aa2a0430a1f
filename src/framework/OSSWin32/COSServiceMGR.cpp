#include "framework/OSSWin32/COSServiceMGR.h"

#include <sys/utsname.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "framework/OSSI/CMemoryAccount.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

namespace OSSWin32 {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kMicrosPerSecond = 1'000'000;

constexpr std::int64_t kFrequency = Clock::period::den / Clock::period::num;

// x * 1,000,000 / f as a 64-bit integer division, without an overflowing product.
std::int64_t toMicroseconds(std::int64_t x, std::int64_t f)
{
    return (x / f) * kMicrosPerSecond + (x % f) * kMicrosPerSecond / f;
}

void timeStamp(OSSI::TimeStamp& stamp)
{
    stamp = Clock::now().time_since_epoch().count();
}

std::int32_t elapsedMicroseconds(OSSI::TimeStamp start, OSSI::TimeStamp end)
{
    return static_cast<std::int32_t>(toMicroseconds(end, kFrequency) -
                                     toMicroseconds(start, kFrequency));
}

std::int64_t totalMicroseconds(const OSSI::CTimeValue& t)
{
    return std::int64_t{t.seconds} * kMicrosPerSecond + t.microseconds;
}

void timeDifference(const OSSI::CTimeValue& earlier, const OSSI::CTimeValue& later,
                    OSSI::CTimeValue& difference)
{
    const std::int64_t d = totalMicroseconds(later) - totalMicroseconds(earlier);
    difference.seconds = static_cast<std::uint32_t>(d / kMicrosPerSecond);
    difference.microseconds = static_cast<std::uint32_t>(d % kMicrosPerSecond);
}

void currentTime(OSSI::CTimeValue& now)
{
    OSSI::TimeStamp counter = 0;
    timeStamp(counter);
    now.seconds = static_cast<std::uint32_t>(counter / kFrequency);
    now.microseconds =
        static_cast<std::uint32_t>((counter % kFrequency) * kMicrosPerSecond / kFrequency);
}

// The indices are also read without the lock (free counts of the pools), so every access
// to a ring goes through atomic_ref.
using Ref16 = std::atomic_ref<std::uint16_t>;
constexpr auto kRelaxed = std::memory_order_relaxed;

std::uint16_t load(const std::uint16_t* p)
{
    return Ref16(*const_cast<std::uint16_t*>(p)).load(kRelaxed);
}

void store(std::uint16_t* p, std::uint16_t v)
{
    Ref16(*p).store(v, std::memory_order_release);
}

// A lock for a few instructions. Letting go is a plain store, with no locked instruction
// that would wait for the holder's pending writes. A thread that finds it taken looks again
// for a while; when it keeps finding it taken (many threads at it), it sleeps a little, so
// that the holder works on with its lines in its cache.
class RingLock {
public:
    void lock()
    {
        if (!m_taken.exchange(true, std::memory_order_acquire)) return;
        for (int polls = 0;; ++polls) {
            if (polls < kPolls) {
                host::relax();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(1));
            }
            if (!m_taken.load(kRelaxed) && !m_taken.exchange(true, std::memory_order_acquire)) return;
        }
    }
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    static constexpr int kPolls = 16;
    std::atomic<bool> m_taken{false};
};

// The takers of a ring wait for one another under the lock its read index falls on, the
// putters under the lock of its write index, so that the two ends of a ring (and the rings
// of different pools) do not wait for one another. A taker and a putter meet only on the
// indices: the putter publishes a value with its write index, the taker frees a slot with
// its read index.
struct alignas(64) RingLockSlot {
    RingLock lock;
};
constexpr std::size_t kRingLocks = 64;
RingLockSlot s_ringLocks[kRingLocks];

RingLock& lockOf(const std::uint16_t* index)
{
    const auto address = reinterpret_cast<std::uintptr_t>(index);
    return s_ringLocks[(address >> 6 ^ address >> 12) % kRingLocks].lock;
}

std::uint16_t acquire(const std::uint16_t* p)
{
    return Ref16(*const_cast<std::uint16_t*>(p)).load(std::memory_order_acquire);
}

bool ringPut(std::uint16_t* ring, std::uint16_t* writeIndex, const std::uint16_t* readIndex,
             std::uint16_t value, std::uint16_t length)
{
    std::lock_guard<RingLock> lock(lockOf(writeIndex));
    std::uint16_t w = load(writeIndex);
    QEL_ASSERT(w < length);
    store(&ring[w], value);
    w = static_cast<std::uint16_t>(w + 1 == length ? 0 : w + 1);
    // Read before the value is published: a taker may empty the ring right after that, and
    // until then none can pass the old write index.
    const bool fits = w != acquire(readIndex);
    store(writeIndex, w);
    return fits;
}

std::uint16_t ringGet(std::uint16_t* ring, std::uint16_t* readIndex,
                      const std::uint16_t* writeIndex, std::uint16_t length)
{
    std::lock_guard<RingLock> lock(lockOf(readIndex));
    const std::uint16_t r = load(readIndex);
    QEL_ASSERT(r < length);
    if (r == acquire(writeIndex)) return 0xFFFF;
    const std::uint16_t value = load(&ring[r]);
    store(readIndex, static_cast<std::uint16_t>(r + 1 == length ? 0 : r + 1));
    return value;
}

std::int32_t interlockedIncrement(std::int32_t* counter)
{
    return std::atomic_ref<std::int32_t>(*counter).fetch_add(1) + 1;
}

std::int32_t interlockedDecrement(std::int32_t* counter)
{
    return std::atomic_ref<std::int32_t>(*counter).fetch_sub(1) - 1;
}

std::uint16_t incrementCounter(std::uint16_t* counter)
{
    return static_cast<std::uint16_t>(Ref16(*counter).fetch_add(1) + 1);
}

std::uint16_t decrementCounter(std::uint16_t* counter)
{
    return static_cast<std::uint16_t>(Ref16(*counter).fetch_sub(1) - 1);
}

constexpr OSSI::IOSServiceMGR::Callbacks kCallbacks{
    timeStamp,           elapsedMicroseconds,  timeDifference,   currentTime,
    ringPut,             ringGet,              interlockedIncrement,
    interlockedDecrement, incrementCounter,    decrementCounter,
    nullptr,  // no locking-disabled query: guards always lock
};

// The leading number of text at pos, advancing pos past it and one separator.
unsigned versionPart(const char* text, std::size_t& pos)
{
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    auto [next, ec] = std::from_chars(text + pos, end, value);
    if (ec != std::errc{}) return 0;
    pos = static_cast<std::size_t>(next - text);
    if (*next == '.') ++pos;
    return value;
}

}  // namespace

COSServiceMGR::COSServiceMGR() : IOSServiceMGR(kCallbacks) {}

COSServiceMGR::~COSServiceMGR() = default;

std::int64_t COSServiceMGR::getCounterFrequency()
{
    return kFrequency;
}

const char* COSServiceMGR::getOSName() const
{
    return "???";
}

std::uint32_t COSServiceMGR::getFreeMemory(std::uint32_t unit) const
{
    if (unit == 0) return 0;
    std::uint32_t limit = 0;
    std::uint32_t used = 0;
    getMemoryUsage(limit, used);
    return (limit - used) / unit;
}

void COSServiceMGR::getMemoryUsage(std::uint32_t& limit, std::uint32_t& used) const
{
    limit = kMemoryLimit;
    used = OSSI::CMemoryAccount::global().getExcess();
}

void COSServiceMGR::getHeapUsage(std::uint32_t& limit, std::uint32_t& used) const
{
    getMemoryUsage(limit, used);
}

// The kernel release "major.minor.patch..." stands for the OS version and build.
void COSServiceMGR::getOSVersion(std::string& text) const
{
    utsname info{};
    unsigned major = 0, minor = 0, build = 0;
    if (uname(&info) == 0) {
        std::size_t pos = 0;
        major = versionPart(info.release, pos);
        minor = versionPart(info.release, pos);
        build = versionPart(info.release, pos);
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "M$ Windows %u.%02u Build %u", major, minor, build);
    text = buffer;
}

// The handlers are accepted and never called on this platform.
void COSServiceMGR::setAbortHandler(AbortHandler) {}

void COSServiceMGR::setSecondaryHandler(Handler) {}

void COSServiceMGR::setThreadName(std::uint32_t threadId, const char* name)
{
    if (name == nullptr) return;
    // A thread that is not of this process keeps its name.
    host::setThreadName(threadId == kCallingThread ? host::currentThreadId() : threadId, name);
}

}  // namespace OSSWin32
