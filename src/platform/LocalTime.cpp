/*
 * Derives the machine's time by adding an offset in seconds to the host's time, and turns the sum
 * into calendar fields in the local time zone. One ClockState, guarded by its mutex, holds the
 * offset, an optional replacement source and whether the registry was consulted. The public
 * functions load the offset before using it; setLocalTime alone computes and stores a new one.
 */
#include "platform/LocalTime.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

#include "platform/Registry.h"

namespace host {

namespace {

struct ClockState {
    std::mutex mutex;
    std::function<LocalTime()> source;
    std::int64_t offset = 0;
    bool loaded = false;
};

ClockState& state()
{
    static ClockState s;
    return s;
}

// Seconds since the epoch of a local calendar time; empty outside the calendar.
std::optional<std::int64_t> toSeconds(const LocalTime& t)
{
    // Second 60 is let through as a leap second; mktime carries it into the next minute.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 60) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // Lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    // mktime normalises impossible dates: 31 April comes back as 1 May, and the changed day gives
    // it away.
    if (seconds == static_cast<std::time_t>(-1) || tm.tm_mday != t.day) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

LocalTime fromSeconds(std::int64_t seconds, std::int32_t millisecond)
{
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&value, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond};
}

// The host's own time as seconds and milliseconds; under the lock.
std::int64_t hostNow(ClockState& s, std::int32_t& millisecond)
{
    if (s.source) {
        // Runs with the mutex held, so a source must not call localTime or the other functions
        // here; that would lock the mutex twice.
        const LocalTime t = s.source();
        millisecond = t.millisecond;
        return toSeconds(t).value_or(0);
    }
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    millisecond = static_cast<std::int32_t>(ms % 1000);
    return ms / 1000;
}

// Reads the stored offset once; under the lock.
void load(ClockState& s)
{
    // With a source set, loaded stays false and the registry is left alone.
    if (s.loaded || s.source) return;
    s.loaded = true;
    if (const std::optional<std::uint32_t> v = currentUserRegistry().readValue32(kClockKey, kClockOffsetValue)) {
        // The registry holds an unsigned number; the cast brings the sign back, so 0xFFFFFFFF is
        // -1 second.
        s.offset = static_cast<std::int32_t>(*v);
    }
}

}  // namespace

LocalTime localTime()
{
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    load(s);
    std::int32_t millisecond = 0;
    const std::int64_t now = hostNow(s, millisecond);
    return fromSeconds(now + s.offset, millisecond);
}

bool setLocalTime(const LocalTime& time)
{
    const std::optional<std::int64_t> wanted = toSeconds(time);
    if (!wanted) return false;
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    load(s);
    std::int32_t millisecond = 0;
    // With the host at 10:00 and 7:45 wanted on the same day, the offset is -8100.
    const std::int64_t offset = *wanted - hostNow(s, millisecond);
    // The stored form holds about 68 years either way.
    if (offset > INT32_MAX || offset < INT32_MIN) return false;
    s.offset = offset;
    if (!s.source) {
        currentUserRegistry().writeValue32(kClockKey, kClockOffsetValue,
                                           static_cast<std::uint32_t>(static_cast<std::int32_t>(offset)));
    }
    return true;
}

std::int64_t localTimeOffset()
{
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    load(s);
    return s.offset;
}

void setHostTimeSource(std::function<LocalTime()> source)
{
    ClockState& s = state();
    std::lock_guard lock(s.mutex);
    s.source = std::move(source);
    s.offset = 0;
    // Makes the next use read the stored offset again once no source is set.
    s.loaded = false;
}

}  // namespace host
