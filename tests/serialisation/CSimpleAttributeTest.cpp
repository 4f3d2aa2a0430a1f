/*
 * Checks attribute objects that tie a name to a variable through a pointer and fill that variable
 * from a byte streamer. The tests cover what a clone shares with its source, how an optional
 * attribute uses its default, and the failed checks for a null variable. The variable stays
 * outside the attribute, so a read through either attribute or clone is seen in the same place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CSimpleAttribute.h"
#include "support/FakeTraceController.h"

using SERI::CSimpleAttribute;
using SERI::CSimpleOptionalAttribute;

TEST(CSimpleAttributeTest, CloneKeepsNameVariableFlagAndAliasButOwnsItsAlias)
{
    std::int32_t speed = 3;
    CSimpleAttribute<std::int32_t> attribute("Speed", &speed, false);
    attribute.setAlias("v1");
    // clone hands out a raw pointer that the caller has to delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<SERI::ISimpleAttribute> clone(attribute.clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->getName(), "Speed");
    EXPECT_FALSE(clone->isMandatory());
    EXPECT_EQ(clone->getAlias(), "v1");
    clone->setAlias("v2");
    EXPECT_EQ(attribute.getAlias(), "v1");

    // The number is stored with its lowest byte first, so 9, 0, 0, 0 reads as 9.
    const unsigned char bytes[] = {9, 0, 0, 0};
    testing_support::TraceEnvironment trace;
    SERI::CBinaryBufferReader reader(bytes, 4);
    SERI::CByteStream2Obj streamer(&reader);
    clone->readFrom(streamer);
    EXPECT_EQ(speed, 9) << "the clone is bound to the same variable";
}

TEST(CSimpleAttributeTest, OptionalTextComparesContentsWithItsOwnDefault)
{
    std::string label = "none";
    std::string defaultText = "none";
    CSimpleOptionalAttribute<std::string> attribute("Label", &label, defaultText);
    // Changing the string after construction must not matter: the attribute compares with the
    // "none" it was given.
    defaultText = "changed";
    EXPECT_TRUE(attribute.isDefault());
    EXPECT_FALSE(attribute.isMandatory());
    label = "x";
    EXPECT_FALSE(attribute.isDefault());
    std::unique_ptr<SERI::ISimpleAttribute> clone(attribute.clone());
    // The clone looks at the same label and has the same default, so putting the label back makes
    // it report the default again.
    label = "none";
    EXPECT_TRUE(clone->isDefault());
}

TEST(CSimpleAttributeTest, OptionalReadStoresTheDefaultFirst)
{
    testing_support::TraceEnvironment trace(false);
    // Starts as the opposite of the default, so a true afterwards can only come from the default
    // being stored.
    bool newLine = false;
    CSimpleOptionalAttribute<bool> attribute("NewLine", &newLine, true);
    const unsigned char none[] = {0};
    // Size 0 makes the reader empty; the array has one element only because C++ has no arrays of
    // length zero.
    SERI::CBinaryBufferReader reader(none, 0);
    SERI::CByteStream2Obj streamer(&reader);
    attribute.readFrom(streamer);
    EXPECT_TRUE(newLine) << "nothing read: the default stays";

    const unsigned char zero[] = {0, 0};
    SERI::CBinaryBufferReader present(zero, 2);
    SERI::CByteStream2Obj streamer2(&present);
    // Here a value is present, so the zero read from the bytes replaces the default true.
    attribute.readFrom(streamer2);
    EXPECT_FALSE(newLine);
}

TEST(CSimpleAttributeTest, NullVariableOrStreamerIsAFailedCheck)
{
    // Construction accepts the null variable; the checks fire when the attribute is used.
    CSimpleAttribute<double> attribute("D", nullptr, true);
    EXPECT_DEATH(attribute.accept(nullptr), "Assertion failed");
    testing_support::TraceEnvironment trace(false);
    const unsigned char bytes[8] = {};
    SERI::CBinaryBufferReader reader(bytes, 8);
    SERI::CByteStream2Obj streamer(&reader);
    EXPECT_DEATH(attribute.readFrom(streamer), "Assertion failed");
}
