/*
 * Tries a reference-counted token whose copies share one outcome, reported to a callback: stepDone
 * when the last reference goes, or a single fatalError after a failure and then no stepDone. The
 * fixture's callback counts both reports, atomically because the race test reports from threads of
 * its own. The last test makes the token's misuse end the process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/ScopedOSService.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"

using SYMI::CConfirmationToken;
using SYMI::CConfirmationTokenPtr;

namespace {

struct CountingCB : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++fatal; }
    std::atomic<int> done{0};
    std::atomic<int> fatal{0};
};

}  // namespace

class CConfirmationTokenTest : public ::testing::Test {
protected:
    ScopedOSService service;
    CountingCB callback;
};

TEST_F(CConfirmationTokenTest, TheStepIsDoneWhenTheLastCopyIsReleased)
{
    CConfirmationTokenPtr kept;
    {
        CConfirmationTokenPtr token(new CConfirmationToken(&callback));
        // This copy outlives the block, so the end of token must not report anything yet.
        kept = token;
    }
    EXPECT_EQ(callback.done.load(), 0);
    kept = nullptr;
    EXPECT_EQ(callback.done.load(), 1);
    EXPECT_EQ(callback.fatal.load(), 0);
}

TEST_F(CConfirmationTokenTest, AFailedStepReportsOneFatalErrorAndIsNeverDone)
{
    CConfirmationTokenPtr token(new CConfirmationToken(&callback));
    CConfirmationTokenPtr copy = token;
    copy->fail();
    EXPECT_EQ(callback.fatal.load(), 1);
    // The second failure comes through the other handle but meets the same token, so the count
    // stays at one.
    token->fail();
    copy = nullptr;
    token = nullptr;
    EXPECT_EQ(callback.fatal.load(), 1);
    EXPECT_EQ(callback.done.load(), 0);
}

TEST_F(CConfirmationTokenTest, CopiesDroppedOnTwoThreadsAtOnceConfirmExactlyOnce)
{
    for (int round = 0; round < 200; ++round) {
        CountingCB counting;
        CConfirmationTokenPtr first(new CConfirmationToken(&counting));
        CConfirmationTokenPtr second = first;
        // Both threads spin on this flag so that their releases fall as close together as
        // possible; 200 rounds give a race more chances.
        std::atomic<bool> go{false};
        std::thread a([&] {
            while (!go.load()) {
            }
            first = nullptr;
        });
        std::thread b([&] {
            while (!go.load()) {
            }
            second = nullptr;
        });
        go.store(true);
        a.join();
        b.join();
        ASSERT_EQ(counting.done.load(), 1) << "round " << round;
    }
}

TEST_F(CConfirmationTokenTest, MisuseIsAFailedCheck)
{
    EXPECT_DEATH(CConfirmationToken token(nullptr), "");
    EXPECT_DEATH(
        {
            CConfirmationToken token(&callback);
            token.release();
        },
        "");
    EXPECT_DEATH(
        {
            auto* token = new CConfirmationToken(&callback);
            token->addRef();
            delete token;
        },
        "");
}
