/*
 * Checks the global operator new and delete, and the block functions behind them, for alignment,
 * zero filling, accounting and failure on sizes that cannot be served. Tests of the operators skip
 * themselves in sanitizer builds, while the last test calls the block functions directly and runs
 * there too. Blocks pass through escaped() so that the compiler cannot optimise the checks away.
 * Checks that compare the process-wide total run in a child process through
 * withTheProcessToItself, which reports failures by its exit code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/OSSI/CMemoryAccount.h"
#include "framework/OSSWin32/GlobalAllocator.h"

namespace {

#if defined(QEL_SANITIZED)
// GTEST_SKIP returns from the function it stands in, so the macro must be used directly in the
// test body, before any work.
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "the sanitizer keeps its own operator new"
#else
#define SKIP_UNDER_SANITIZER() (void)0
#endif

bool allZero(const unsigned char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != 0) return false;
    }
    return true;
}

// The block as the program would see it: a compiler may neither leave the allocation out
// nor assume what a new block holds.
template <class T>
T* escaped(T* block)
{
    // The empty assembly takes the pointer as input and claims to touch memory, so the compiler
    // must assume the block's contents were read or changed there.
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

bool aligned(const void* p, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

TEST(GlobalAllocatorTest, BlocksAre16ByteAlignedAndZeroFilledAlsoWhenReused)
{
    SKIP_UNDER_SANITIZER();
    // The sizes lie on both sides of 16, and 0 must still give an aligned block that can be
    // deleted.
    for (std::size_t n : {0u, 1u, 3u, 8u, 15u, 16u, 17u, 100u, 4096u, 200'000u}) {
        auto* a = escaped(new unsigned char[n]);
        EXPECT_TRUE(aligned(a, 16)) << n;
        EXPECT_TRUE(allZero(a, n)) << n;
        // The block is made dirty before release. If the next request of the same size gets it
        // back, zeroes can only come from filling at allocation.
        std::memset(a, 0xA5, n);
        delete[] a;
        auto* b = escaped(static_cast<unsigned char*>(::operator new(n)));
        EXPECT_TRUE(aligned(b, 16)) << n;
        EXPECT_TRUE(allZero(b, n)) << n;
        std::memset(b, 0x5A, n);
        ::operator delete(b);
    }
}

TEST(GlobalAllocatorTest, OverAlignedBlocksKeepTheirAlignmentAndAreZeroFilled)
{
    SKIP_UNDER_SANITIZER();
    // Alignment 64 rounds the size up from 100 to 128 bytes and is above what plain operator new
    // promises, so new and delete choose the forms that take an alignment.
    struct alignas(64) Line {
        unsigned char bytes[100];
    };
    // Later rounds may get a block that an earlier round filled with 0xFF.
    for (int i = 0; i < 4; ++i) {
        Line* line = escaped(new Line);
        EXPECT_TRUE(aligned(line, 64));
        EXPECT_TRUE(allZero(line->bytes, sizeof line->bytes));
        std::memset(line->bytes, 0xFF, sizeof line->bytes);
        delete line;
    }
}

// The account is the whole process's: checks of its total run in a process of their own,
// where no thread that another test left behind allocates at the same time. Each check
// that fails is written to the error output, and the process then ends with 1.
template <class Checks>
void withTheProcessToItself(Checks checks)
{
    // In this style the child runs the test program afresh instead of going on from a fork, so it
    // starts without the threads of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string failures;
            checks([&](bool holds, const char* what) {
                // Text is built only on failure, because the string allocates through the same
                // operators and would shift the total. After a first failed check, later totals
                // may therefore be off as well.
                if (!holds) failures += std::string(what) + "\n";
            });
            std::fputs(failures.c_str(), stderr);
            std::_Exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GlobalAllocatorTest, TotalCountsRequestedBytesOfEveryForm)
{
    SKIP_UNDER_SANITIZER();
    withTheProcessToItself([](auto check) {
        const OSSI::CMemoryAccount& account = OSSI::CMemoryAccount::global();
        // Expectations are relative to this value, since the process has allocated before. Only
        // requested bytes count, without padding: 1000, then 1000 + 24 = 1024, then 1024 + 40 =
        // 1064.
        const std::uint32_t before = account.getTotal();
        auto* single = escaped(static_cast<char*>(::operator new(1000)));
        check(account.getTotal() == before + 1000, "operator new of 1000 bytes");
        auto* array = escaped(new (std::nothrow) char[24]);
        check(account.getTotal() == before + 1024, "nothrow new of 24 bytes");
        auto* wide = escaped(::operator new(40, std::align_val_t{128}));
        check(account.getTotal() == before + 1064, "aligned new of 40 bytes");
        ::operator delete(wide, std::align_val_t{128});
        delete[] array;
        ::operator delete(single, 1000);
        check(account.getTotal() == before, "every block given back");
    });
}

TEST(GlobalAllocatorTest, UnservableSizeThrowsOrGivesNull)
{
    SKIP_UNDER_SANITIZER();
    withTheProcessToItself([](auto check) {
        const std::uint32_t before = OSSI::CMemoryAccount::global().getTotal();
        // Half the address space fails for lack of memory, whereas SIZE_MAX also tests the size
        // arithmetic: adding even 1 to it wraps round to 0.
        const std::size_t huge = SIZE_MAX / 2;
        check(escaped(::operator new(huge, std::nothrow)) == nullptr, "nothrow new of half the address space");
        check(escaped(::operator new(SIZE_MAX, std::nothrow)) == nullptr, "nothrow new of SIZE_MAX");
        bool thrown = false;
        try {
            escaped(::operator new(huge));
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        check(thrown, "new of half the address space throws bad_alloc");
        // A failed request must leave the total as it was, in the throwing and the nothrow form
        // alike.
        check(OSSI::CMemoryAccount::global().getTotal() == before, "nothing counted");
    });
}

// The blocks behind the operators, called directly: this runs in the sanitizer builds too,
// where the operators are the sanitizer's, so that it checks the header and size arithmetic
// (every byte of a block is written, the header is read on release).
TEST(GlobalAllocatorTest, TheBlocksOfTheOperatorsAlsoUnderASanitizer)
{
    namespace blocks = OSSWin32::GlobalAllocator;
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 4096u, 64u * 1024u - 17u, 64u * 1024u, 200'000u}) {
        auto* block = static_cast<unsigned char*>(blocks::allocate(n));
        ASSERT_NE(block, nullptr) << n;
        EXPECT_TRUE(aligned(block, 16)) << n;
        EXPECT_TRUE(allZero(block, n)) << n;
        // Writing all n bytes lets a sanitizer notice a block that is too short, and the release
        // that follows shows whether the header survived.
        std::memset(block, 0xA5, n);
        blocks::release(block);
    }
    for (std::size_t alignment : {8u, 16u, 32u, 64u, 4096u}) {
        for (std::size_t n : {1u, 100u, 5000u}) {
            auto* block = static_cast<unsigned char*>(blocks::allocateAligned(n, alignment));
            ASSERT_NE(block, nullptr) << n << "/" << alignment;
            // Alignments below 16 are raised to 16, so a request for 8 is still checked against
            // 16.
            EXPECT_TRUE(aligned(block, std::max<std::size_t>(alignment, 16))) << n << "/" << alignment;
            EXPECT_TRUE(allZero(block, n)) << n << "/" << alignment;
            std::memset(block, 0x5A, n);
            // The release is given the same alignment as the allocation; the two must match.
            blocks::releaseAligned(block, alignment);
        }
    }
    // Sizes this close to the limit must give null, not a small block from a wrapped sum: SIZE_MAX
    // - 8 plus 9 is already 0. At this level failure is a null result, not an exception.
    EXPECT_EQ(blocks::allocate(SIZE_MAX - 8), nullptr);
    EXPECT_EQ(blocks::allocateAligned(SIZE_MAX - 64, 64), nullptr);
    blocks::release(nullptr);
    blocks::releaseAligned(nullptr, 64);
    withTheProcessToItself([](auto check) {
        const std::uint32_t before = OSSI::CMemoryAccount::global().getTotal();
        void* small = blocks::allocate(1000);
        // The alignment of 128 adds nothing to the total: 1000 + 40 = 1040.
        void* wide = blocks::allocateAligned(40, 128);
        check(OSSI::CMemoryAccount::global().getTotal() == before + 1040, "both blocks counted");
        blocks::releaseAligned(wide, 128);
        blocks::release(small);
        check(OSSI::CMemoryAccount::global().getTotal() == before, "both blocks given back");
    });
}

}  // namespace
