#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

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

TEST(GlobalAllocatorTest, TotalCountsRequestedBytesOfEveryForm)
{
    SKIP_UNDER_SANITIZER();
    const OSSI::CMemoryAccount& account = OSSI::CMemoryAccount::global();
    const std::uint32_t before = account.getTotal();
    auto* single = static_cast<char*>(::operator new(1000));
    EXPECT_EQ(account.getTotal(), before + 1000);
    auto* array = new (std::nothrow) char[24];
    EXPECT_EQ(account.getTotal(), before + 1024);
    auto* wide = ::operator new(40, std::align_val_t{128});
    EXPECT_EQ(account.getTotal(), before + 1064);
    ::operator delete(wide, std::align_val_t{128});
    delete[] array;
    ::operator delete(single, 1000);
    EXPECT_EQ(account.getTotal(), before);
}

TEST(GlobalAllocatorTest, UnservableSizeThrowsOrGivesNull)
{
    SKIP_UNDER_SANITIZER();
    const std::uint32_t before = OSSI::CMemoryAccount::global().getTotal();
    const std::size_t huge = SIZE_MAX / 2;
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(SIZE_MAX, std::nothrow), nullptr);
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_EQ(OSSI::CMemoryAccount::global().getTotal(), before);
}

}  // namespace
