#include <gtest/gtest.h>

#include <cstring>

#include "framework/UTIL/Checksum.h"

namespace {

const char kCheck[] = "123456789";

TEST(ChecksumTest, Crc8Vectors)
{
    EXPECT_EQ(UTIL::crc8(0, kCheck, 9), 0xD8);
    EXPECT_EQ(UTIL::crc8(0, kCheck, 0), 0x00);
    EXPECT_EQ(UTIL::crc8(0, nullptr, 0), 0x00);
}

// The table of the reflected polynomial 0xB2 begins 00 3E 7C 42 F8 C6 84 BA: with the
// start value 0xFF the register is 0 before the byte, so one byte gives ~table[byte].
TEST(ChecksumTest, Crc8TableBeginning)
{
    const unsigned char expected[] = {0x00, 0x3E, 0x7C, 0x42, 0xF8, 0xC6, 0x84, 0xBA};
    for (unsigned char i = 0; i < 8; ++i) {
        EXPECT_EQ(UTIL::crc8(0xFF, &i, 1), static_cast<std::uint8_t>(~expected[i])) << int(i);
    }
}

TEST(ChecksumTest, Crc8ChainsOverPieces)
{
    const std::uint8_t first = UTIL::crc8(0x5A, kCheck, 4);
    EXPECT_EQ(UTIL::crc8(first, kCheck + 4, 5), UTIL::crc8(0x5A, kCheck, 9));
}

TEST(ChecksumTest, Crc16Vectors)
{
    EXPECT_EQ(UTIL::crc16(0, kCheck, 9), 0x31C3);
    EXPECT_EQ(UTIL::crc16(0x1D0F, kCheck, 0), 0x1D0F);
    const std::uint16_t first = UTIL::crc16(0, kCheck, 3);
    EXPECT_EQ(UTIL::crc16(first, kCheck + 3, 6), 0x31C3);
}

}  // namespace
