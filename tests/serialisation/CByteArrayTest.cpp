/*
 * Checks who owns the heap block behind a BTI::CByteArray when the array is copied, assigned,
 * released, given a block or resized, using two helpers that turn C strings into arrays and back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "serialisation/BTI/CByteArray.h"

using BTI::CByteArray;

namespace {

CByteArray makeArray(const char* bytes)
{
    // strlen leaves out the terminator, so "abc" gives size 3. The size has 16 bits, so the text
    // may hold at most 65535 characters.
    CByteArray a(static_cast<std::uint16_t>(std::strlen(bytes)));
    std::memcpy(a.getData(), bytes, a.getSize());
    return a;
}

std::string contents(const CByteArray& a)
{
    return std::string(reinterpret_cast<const char*>(a.getConstData()), a.getSize());
}

}  // namespace

TEST(CByteArrayTest, EmptyArrayHasNoBlock)
{
    CByteArray a;
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_EQ(a.getConstData(), nullptr);
}

TEST(CByteArrayTest, CopyIsDeep)
{
    CByteArray a = makeArray("abc");
    CByteArray b(a);
    b.getData()[0] = 'x';
    EXPECT_EQ(contents(a), "abc");
    EXPECT_EQ(contents(b), "xbc");
}

TEST(CByteArrayTest, ReleaseHandsOverTheBlockAndLeavesTheArrayEmpty)
{
    unsigned char* block = nullptr;
    {
        CByteArray a = makeArray("abc");
        block = a.release();
        EXPECT_EQ(a.getSize(), 0);
        EXPECT_EQ(a.getData(), nullptr);
    }
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abc", 3), 0);  // still ours after the array is gone
    delete[] block;
}

TEST(CByteArrayTest, SelfAssignmentKeepsContents)
{
    CByteArray a = makeArray("hello");
    CByteArray& alias = a;
    // Source and target are one object here; an assignment that freed its block before copying
    // would lose "hello".
    a = alias;
    EXPECT_EQ(contents(a), "hello");
}

TEST(CByteArrayTest, AssigningShorterArrayLeavesItsLength)
{
    CByteArray big = makeArray("0123456789");
    big = makeArray("abc");
    EXPECT_EQ(big.getSize(), 3);
    EXPECT_EQ(contents(big), "abc");
}

TEST(CByteArrayTest, AssignTakesOwnershipAndResizeReplacesTheBlock)
{
    CByteArray a = makeArray("abc");
    auto* block = new unsigned char[2]{'x', 'y'};
    // From here the array owns the block, so the test must not delete it; the equal pointer shows
    // that nothing was copied.
    a.assign(block, 2);
    EXPECT_EQ(a.getData(), block);
    EXPECT_EQ(contents(a), "xy");
    a.resize(7);
    EXPECT_EQ(a.getSize(), 7);
    a.resize(0);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_EQ(a.getData(), nullptr);
}
