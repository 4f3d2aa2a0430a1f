#include <gtest/gtest.h>

#include <string>

#include "serialisation/SERI/CUtilities.h"

using SERI::CUtilities;

namespace {

std::string encode(const std::string& bytes)
{
    std::string out = "junk";
    CUtilities::toBase64(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<int>(bytes.size()), out);
    return out;
}

std::string decode(const std::string& text)
{
    unsigned char* block = nullptr;
    const int n = CUtilities::fromBase64(text, block);
    std::string out(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
    delete[] block;
    return out;
}

}  // namespace

TEST(CUtilitiesTest, Base64Vectors)
{
    EXPECT_EQ(encode("abc"), "YWJj");
    EXPECT_EQ(encode("ab"), "YWI=");
    EXPECT_EQ(encode("a"), "YQ==");
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode(std::string(57, 'x')).size(), 76u);
    const std::string e58 = encode(std::string(58, 'x'));
    EXPECT_EQ(e58.size(), 82u);
    EXPECT_EQ(e58.substr(76, 2), "\r\n");
}

TEST(CUtilitiesTest, Base64DecodeSkipsForeignCharacters)
{
    EXPECT_EQ(decode("Y W\r\nJ\"j"), "abc");
    EXPECT_EQ(decode("YQ=="), "a");
    EXPECT_EQ(decode("YWI="), "ab");
    EXPECT_EQ(decode(""), "");
    EXPECT_EQ(decode("===="), "") << "more padding than bytes gives nothing, not a negative length";
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(decode(encode(all)), all);
}

TEST(CUtilitiesTest, Base64Value)
{
    EXPECT_EQ(CUtilities::base64Value('-'), -1);
    EXPECT_EQ(CUtilities::base64Value('/'), 63);
    EXPECT_EQ(CUtilities::base64Value('+'), 62);
    EXPECT_EQ(CUtilities::base64Value('A'), 0);
    EXPECT_EQ(CUtilities::base64Value('a'), 26);
    EXPECT_EQ(CUtilities::base64Value('9'), 61);
}
