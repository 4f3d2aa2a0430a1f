// The emulated machine's local time: the host's time moved by an offset that setting the time
// changes; impossible times are refused; without a test source the offset is stored in the
// registry and read at the next start, and the host's clock is never set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/LocalTime.h"
#include "platform/Registry.h"
#include "support/TemporaryFolder.h"

namespace {

// Turns a local time into seconds for comparing, leaving out the milliseconds. The tm fields count
// years from 1900 and months from 0, so March 2026 is 126 and 2; isdst -1 lets mktime find out
// about daylight saving.
std::int64_t secondsOf(const host::LocalTime& t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class LocalTimeTest : public ::testing::Test {
protected:
    // Time source and registry file are process-wide. The source set by a test captures the
    // fixture, so it must not outlive it.
    void TearDown() override
    {
        host::setHostTimeSource({});
        host::setRegistryFile(host::Registry::defaultFile());
    }
    host::LocalTime hostNow{2026, 3, 14, 13, 7, 20, 250};
};

}  // namespace

TEST_F(LocalTimeTest, SettingMovesTheEmulatedClockWhichThenRunsWithTheHost)
{
    // Reads hostNow at each call, so changing the member moves the host's clock.
    host::setHostTimeSource([this] { return hostNow; });
    host::LocalTime now = host::localTime();
    EXPECT_EQ(secondsOf(now), secondsOf(hostNow));
    EXPECT_EQ(now.millisecond, 250);

    now.hour = 7;
    now.minute = 45;
    ASSERT_TRUE(host::setLocalTime(now));
    // From 13:07:20 back to 07:45:20 is 5 h 22 min, or -19320 seconds.
    EXPECT_EQ(host::localTimeOffset(), -(5 * 3600 + 22 * 60));
    hostNow.minute = 59;
    hostNow.second = 50;
    const host::LocalTime later = host::localTime();
    // 13:59:50 less 5:22:00 is 08:37:50, written as 83750.
    EXPECT_EQ(later.hour * 10000 + later.minute * 100 + later.second, 83750);
    EXPECT_EQ(later.day, 14);
    EXPECT_EQ(hostNow.hour, 13) << "the host's time is its own";

    struct Case {
        host::LocalTime time;
        const char* what;
    };
    // The last case is a valid date, but some 174 years ahead is more seconds than a signed 32-bit
    // offset holds (about 68 years). A refused time must leave the earlier offset standing.
    for (const Case& c : {Case{{2026, 13, 1, 0, 0, 0, 0}, "month 13"}, Case{{2026, 2, 30, 0, 0, 0, 0}, "30 February"},
                          Case{{2026, 3, 14, 24, 0, 0, 0}, "hour 24"}, Case{{2026, 3, 14, 7, 60, 0, 0}, "minute 60"},
                          Case{{2026, 3, 14, -1, 0, 0, 0}, "hour -1"}, Case{{2200, 3, 14, 7, 0, 0, 0}, "beyond the offset's reach"}}) {
        EXPECT_FALSE(host::setLocalTime(c.time)) << c.what;
        EXPECT_EQ(host::localTimeOffset(), -(5 * 3600 + 22 * 60)) << c.what;
    }
}

TEST_F(LocalTimeTest, TheOffsetIsStoredAndReadAtTheNextStart)
{
    testing_support::TemporaryFolder folder{"qel-time"};
    // Set before the time source is reset, because that reset reads the stored offset from the
    // registry.
    host::setRegistryFile(folder.path() / "registry");
    host::setHostTimeSource({});
    EXPECT_EQ(host::localTimeOffset(), 0);

    const std::int64_t before = std::time(nullptr);
    host::LocalTime wanted = host::localTime();
    wanted.year -= 1;
    ASSERT_TRUE(host::setLocalTime(wanted));
    const std::int64_t offset = host::localTimeOffset();
    // A year back is 365 or 366 days, so 360 leaves some slack.
    EXPECT_LT(offset, -360 * 86400);
    const std::optional<std::uint32_t> stored = host::currentUserRegistry().readValue32(host::kClockKey, host::kClockOffsetValue);
    ASSERT_TRUE(stored.has_value());
    // The registry value is unsigned, so a negative offset is stored in two's complement: -19320
    // would be 4294947976. The cast brings the sign back.
    EXPECT_EQ(static_cast<std::int32_t>(*stored), offset);
    EXPECT_LE(std::abs(std::time(nullptr) - before), 2) << "the host's clock is not set";

    host::setHostTimeSource({});  // as a new process
    EXPECT_EQ(host::localTimeOffset(), offset);
    EXPECT_LE(std::abs(secondsOf(host::localTime()) - (std::time(nullptr) + offset)), 2);
}
