#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "framework/OSSI/CMemoryAccount.h"

namespace {

#if defined(QEL_SANITIZED)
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

bool aligned(const void* p, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

TEST(GlobalAllocatorTest, BlocksAre16ByteAlignedAndZeroFilledAlsoWhenReused)
{
    SKIP_UNDER_SANITIZER();
    for (std::size_t n : {0u, 1u, 3u, 8u, 15u, 16u, 17u, 100u, 4096u, 200'000u}) {
        auto* a = new unsigned char[n];
        EXPECT_TRUE(aligned(a, 16)) << n;
        EXPECT_TRUE(allZero(a, n)) << n;
        std::memset(a, 0xA5, n);
        delete[] a;
        auto* b = static_cast<unsigned char*>(::operator new(n));
        EXPECT_TRUE(aligned(b, 16)) << n;
        EXPECT_TRUE(allZero(b, n)) << n;
        std::memset(b, 0x5A, n);
        ::operator delete(b);
    }
}

TEST(GlobalAllocatorTest, OverAlignedBlocksKeepTheirAlignmentAndAreZeroFilled)
{
    SKIP_UNDER_SANITIZER();
    struct alignas(64) Line {
        unsigned char bytes[100];
    };
    for (int i = 0; i < 4; ++i) {
        Line* line = new Line;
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string failures;
            checks([&](bool holds, const char* what) {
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
        const std::uint32_t before = account.getTotal();
        auto* single = static_cast<char*>(::operator new(1000));
        check(account.getTotal() == before + 1000, "operator new of 1000 bytes");
        auto* array = new (std::nothrow) char[24];
        check(account.getTotal() == before + 1024, "nothrow new of 24 bytes");
        auto* wide = ::operator new(40, std::align_val_t{128});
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
        const std::size_t huge = SIZE_MAX / 2;
        check(::operator new(huge, std::nothrow) == nullptr, "nothrow new of half the address space");
        check(::operator new(SIZE_MAX, std::nothrow) == nullptr, "nothrow new of SIZE_MAX");
        bool thrown = false;
        try {
            (void)::operator new(huge);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        check(thrown, "new of half the address space throws bad_alloc");
        check(OSSI::CMemoryAccount::global().getTotal() == before, "nothing counted");
    });
}

}  // namespace
