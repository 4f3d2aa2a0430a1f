/*
 * Pins down how a file reader tells the end of the file from a read error: both make isGood()
 * false, but only the error makes hasFailed() true and prints an error line.
 */
#include "support/FileAccessTesting.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "persistence/FSAWin32/CFileReader.h"

using namespace testing_support;

namespace {

TEST(CFileReaderTest, TheEndOfTheFileIsNoFailure)
{
    TemporaryDataRoot folder;
    writeFile(folder.root / "f", "abc");
    FSAWin32::CFileReader reader(folder.root / "f");
    char block[8];
    // Asking for 8 bytes of a 3-byte file gives a short count of 3.
    EXPECT_EQ(reader.read(block, sizeof block), 3);
    EXPECT_FALSE(reader.isGood());
    EXPECT_FALSE(reader.hasFailed());
}

// The process's own memory read as a file: a mapped page, then one that is not mapped,
// so the read fails in the middle.
TEST(CFileReaderTest, AReadErrorInTheMiddleIsAFailureWithAnErrorLine)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    // The address must fit the signed 32-bit offset that seek() takes.
    void* const wanted = reinterpret_cast<void*>(std::uintptr_t{0x30000000});
    // The flag keeps an existing mapping from being replaced. Kernels that do not know it may
    // choose another address, hence the comparison below.
    void* pages = ::mmap(wanted, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (pages != wanted) GTEST_SKIP() << "no mapping at a 32-bit address";
    std::memset(pages, 'p', static_cast<std::size_t>(page));
    ASSERT_EQ(::munmap(static_cast<char*>(pages) + page, static_cast<std::size_t>(page)), 0);

    TraceEnvironment traces;
    FSAWin32::CFileReader reader("/proc/self/mem");
    // In /proc/self/mem the file offset is the memory address.
    ASSERT_TRUE(reader.seek(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(pages)), FSAI::kFromStart));
    std::string bytes(static_cast<std::size_t>(2 * page), '\0');
    std::int32_t n = 0;
    const std::string out = captureStdout([&] { n = reader.read(bytes.data(), static_cast<std::int32_t>(bytes.size())); });
    // Of the two pages asked for, the bytes read before the error still count.
    EXPECT_EQ(n, page);
    EXPECT_FALSE(reader.isGood());
    EXPECT_TRUE(reader.hasFailed());
    EXPECT_NE(out.find("FSAWin32/Error/Default> read error after byte "), std::string::npos) << out;
    EXPECT_NE(out.find(": /proc/self/mem"), std::string::npos) << out;
    ::munmap(pages, static_cast<std::size_t>(page));
}

}  // namespace
