/*
 * A memory account keeps a running total of allocated bytes and derives from it the excess over
 * the first 12,000,000. While the excess is above 46,000,000, an allocation calls the watch hook
 * with a limit and the excess. The tests feed the account plain numbers without allocating that
 * memory, and the hook writes its calls into the global g_calls.
 */
#include <gtest/gtest.h>


#include "framework/OSSI/CMemoryAccount.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TestSupport.h"

using OSSI::CMemoryAccount;

namespace {

struct HookCall {
    std::uint32_t limit;
    std::uint32_t excess;
};

// The hook runs inside operator new, so recording it must not allocate.
struct HookCalls {
    HookCall calls[16];
    std::size_t count = 0;
    void clear() { count = 0; }
    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    const HookCall& operator[](std::size_t i) const { return calls[i]; }
} g_calls;

void recordHook(std::uint32_t limit, std::uint32_t excess)
{
    // Calls beyond the sixteenth are dropped, which keeps the array within bounds.
    if (g_calls.count < 16) g_calls.calls[g_calls.count++] = {limit, excess};
}

class CMemoryAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // g_calls outlives the single test, so each one has to start from an empty record.
        g_calls.clear();
        account.setMemoryWatchHook(recordHook);
    }
    CMemoryAccount account;
};

TEST_F(CMemoryAccountTest, ExcessFollowsTheTotalAboveAndBackBelowTheFirst12000000Bytes)
{
    account.onAllocate(11'999'990);
    EXPECT_EQ(account.getExcess(), 0u);
    // The total is now 11,999,990 + 20 = 12,000,010, which is 10 over. The release of 30 takes it
    // to 11,999,980, and 25 more make 12,000,005.
    account.onAllocate(20);
    EXPECT_EQ(account.getTotal(), 12'000'010u);
    EXPECT_EQ(account.getExcess(), 10u);
    account.onRelease(30);
    EXPECT_EQ(account.getTotal(), 11'999'980u);
    EXPECT_EQ(account.getExcess(), 0u);  // no stale figure once the total is back below
    account.onAllocate(25);
    EXPECT_EQ(account.getExcess(), 5u);
}

TEST_F(CMemoryAccountTest, HookHearsEveryAllocationWhileTheExcessIsAbove46000000)
{
    account.onAllocate(12'000'000 + 46'000'000);
    EXPECT_TRUE(g_calls.empty());  // exactly at the mark: not yet
    account.onAllocate(1);
    account.onAllocate(99);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].limit, 50'176'000u);
    EXPECT_EQ(g_calls[0].excess, 46'000'001u);
    EXPECT_EQ(g_calls[1].excess, 46'000'100u);
    account.onRelease(1000);
    // The release brought the excess down to 45,999,100, and these 10 bytes make it 45,999,110,
    // still below the mark, so the hook stays silent.
    account.onAllocate(10);
    EXPECT_EQ(g_calls.size(), 2u);
    account.setMemoryWatchHook(nullptr);
    account.onAllocate(5000);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(CMemoryAccountTest, ConcurrentAllocationsAndReleasesBalance)
{
    account.setMemoryWatchHook(nullptr);
    account.onAllocate(11'000'000);
    runOnThreads(8, [&](int t) {
        for (int i = 0; i < 50'000; ++i) {
            // Each thread uses a size of its own, from 100 to 107, and releases what it added, so
            // any lost update leaves the total off 11,000,000.
            account.onAllocate(100 + t);
            account.onRelease(100 + t);
        }
    });
    EXPECT_EQ(account.getTotal(), 11'000'000u);
    EXPECT_EQ(account.getExcess(), 0u);
}

// The global account hears the hook installed through the OS service. Only counters move:
// nothing is allocated.
TEST_F(CMemoryAccountTest, OsServiceInstallsTheHookOfTheGlobalAccount)
{
    CMemoryAccount& global = CMemoryAccount::global();
    OSSI::IOSServiceMGR::setMemoryWatchHook(recordHook);
    // The global total is not zero, so the step is worked out to land on 58,000,001, which is
    // 12,000,000 + 46,000,001 and one byte past the mark.
    const std::uint32_t toTheMark = 58'000'001 - global.getTotal();
    global.onAllocate(toTheMark);
    // Taking back the same amount restores the real total, which the rest of the process goes on
    // using.
    global.onRelease(toTheMark);
    OSSI::IOSServiceMGR::setMemoryWatchHook(nullptr);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].limit, 50'176'000u);
    EXPECT_EQ(g_calls[0].excess, 46'000'001u);
}

}  // namespace
