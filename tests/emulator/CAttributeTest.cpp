// The three typed readings of an attribute and the type words each accepts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "emulator/PFE/CAttribute.h"

using PFE::CAttribute;
using Reading = PFE::CAttribute::Reading;

TEST(CAttributeTest, ReadingsTakeTheNumberAtTheStartOfTheText)
{
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number: "2.5e1abc" is 2.5e1, that is 25. Text without a number reads as 0 and not as an
    // error.
    EXPECT_EQ(CAttribute("Float", "2.5e1abc").getFloat(), 25.0);
    EXPECT_EQ(CAttribute("Float", "  -0.125").getFloat(), -0.125);
    EXPECT_EQ(CAttribute("Float", "abc").getFloat(), 0.0);
    EXPECT_EQ(CAttribute("Float", "").getFloat(), 0.0);
    // A minus sign is accepted and wraps around in 32 bits: -1 becomes 4294967295.
    EXPECT_EQ(CAttribute("UnsignedInteger", "-1").getUnsignedInteger(), 4294967295u);
    EXPECT_EQ(CAttribute("UnsignedInteger", "12ab").getUnsignedInteger(), 12u);
    EXPECT_EQ(CAttribute("UnsignedInteger", " 7").getUnsignedInteger(), 7u);
    EXPECT_EQ(CAttribute("UnsignedInteger", "x").getUnsignedInteger(), 0u);
    // The text reading takes the value as it stands, blanks included.
    EXPECT_EQ(CAttribute("Reference", "  foot.sensor ").getString(), "  foot.sensor ");
}

TEST(CAttributeTest, EachReadingAcceptsItsTypeWordsExactly)
{
    struct Case {
        const char* type;
        bool isFloat, isText, isUnsigned;
    };
    // Three words stand for text and one each for the other readings. The comparison is exact:
    // "float" fails on its case and "String " on its trailing blank, and neither fits any reading.
    const Case cases[] = {
        {"Float", true, false, false},           {"String", false, true, false},
        {"Text", false, true, false},            {"Reference", false, true, false},
        {"UnsignedInteger", false, false, true}, {"float", false, false, false},
        {"String ", false, false, false},        {"", false, false, false},
    };
    for (const Case& c : cases) {
        // The value "1" could be read in each of the three ways, so the answers depend on the type
        // word alone.
        const CAttribute attribute(c.type, "1");
        EXPECT_EQ(attribute.fits(Reading::Float), c.isFloat) << c.type;
        EXPECT_EQ(attribute.fits(Reading::Text), c.isText) << c.type;
        EXPECT_EQ(attribute.fits(Reading::UnsignedInteger), c.isUnsigned) << c.type;
    }
}
