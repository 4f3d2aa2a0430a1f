// The local time of day of the emulated machine: the host's own local time moved by an offset.
// Setting the time changes only the offset (the host's clock is never touched); the offset is
// kept in the current user's registry (Software\Halvorn\Qel\Clock, "LocalTimeOffset", signed
// seconds), so that a set time survives a restart.
//
//     host::LocalTime now = host::localTime();
//     now.hour = 7;
//     now.minute = 45;
//     host::setLocalTime(now);      // localTime() answers 7:45 from now on
#pragma once

#include <cstdint>
#include <functional>

namespace host {

struct LocalTime {
    std::int32_t year = 1970;
    std::int32_t month = 1;  // 1 to 12
    std::int32_t day = 1;    // 1 to 31
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
};

inline constexpr const char* kClockKey = "Software\\Halvorn\\Qel\\Clock";
inline constexpr const char* kClockOffsetValue = "LocalTimeOffset";

// The host's local time plus the offset.
LocalTime localTime();
// Moves the offset so that localTime answers this time now (milliseconds are not kept) and
// stores it; false, and nothing changed, for a time outside the calendar.
bool setLocalTime(const LocalTime& time);
// The offset in seconds.
std::int64_t localTimeOffset();

// For tests: the host's own local time comes from the source (empty: the host's clock again);
// the offset starts at 0 and is neither read from nor written to the registry while a source
// is set.
void setHostTimeSource(std::function<LocalTime()> source);

}  // namespace host
