/*
 * Writes parameters through CParameter::CStreamer as configuration XML, object XML and binary, and
 * reads them back. The streamer is given the address of a Ptr, so reading sets that pointer, and a
 * refused id leaves it null. Golden texts pin the exact output, while the round trips join the
 * five value layers into one string and compare it. The return code tells success, 1, from an
 * unknown id, 3.
 */
#include <gtest/gtest.h>

#include <string>

#include "ParamTesting.h"
#include "parameters/PARI/CParameter.h"

using namespace param_testing;
using PARI::CParameter;
using PARI::CVariant;
using Ptr = MMU::CRcPtr<CParameter>;

namespace {

class CParameterStreamerTest : public ParamTest {
protected:
    // SEW_SPEED_LIMIT with DEFAULT 3 and USER 4.
    Ptr speedLimit()
    {
        Ptr p = parameter(307, new CVariant(3));
        p->setUser(new CVariant(4));
        return p;
    }

    static std::string text(const CVariant* value)
    {
        std::string out;
        // A layer that is not set gives "none", which keeps it apart from a set value of any type.
        return value == nullptr ? "none" : CVariant::toString(value, out);
    }
    static std::string layers(const Ptr& p)
    {
        // The false asks for the layer itself without falling back, so a lost layer shows as
        // "none" instead of the value beneath it. With DEFAULT 3 alone the text is "none|none|3
        // |none|none"; the blank after a number comes from toString.
        return text(p->getMin()) + "|" + text(p->getMax()) + "|" + text(p->getValue(CParameter::Default, false)) +
               "|" + text(p->getValue(CParameter::User, false)) + "|" + text(p->getValue(CParameter::Temp, false));
    }
};

}  // namespace

TEST_F(CParameterStreamerTest, GoldenConfigurationDialect)
{
    Ptr p = speedLimit();
    CParameter::CStreamer streamer(&p);
    // The parameter id stands in the ID element, not in the ID attribute, which is 0 here. Layers
    // that are not set, such as TEMP and the bounds, get no element at all.
    EXPECT_EQ(toXmlenvDocument(streamer), lines({"<root>", "<Parameter ID=\"0\" VERSION=\"0\">", "<ID>307 </ID>",
                                                 "<Def>3 </Def>", "<Usr>4 </Usr>", "</Parameter>", "</root>"}));
}

TEST_F(CParameterStreamerTest, GoldenObjectXmlAndBinaryCarryNoUserOrTemp)
{
    Ptr p = speedLimit();
    // TEMP is set on purpose, so that its absence from both outputs below proves something.
    p->setTemp(new CVariant(5));
    CParameter::CStreamer streamer(&p);
    EXPECT_EQ(toObjectXml(streamer), lines({
                                         "<Parameter ID=\"0 \"  VERSION=\"0 \">",
                                         "  <PARAM_ID>307 </PARAM_ID>",
                                         "  <MIN_VALUE TYPE=\"VARIANT\">",
                                         "    <VARIANT_TYPE>0 </VARIANT_TYPE>",
                                         "  </MIN_VALUE>",
                                         "  <VALUE TYPE=\"VARIANT\">",
                                         "    <VARIANT_TYPE>2 </VARIANT_TYPE>",
                                         "    <VARIANT_VALUE>3 </VARIANT_VALUE>",
                                         "  </VALUE>",
                                         "  <MAX_VALUE TYPE=\"VARIANT\">",
                                         "    <VARIANT_TYPE>0 </VARIANT_TYPE>",
                                         "  </MAX_VALUE>",
                                         "</Parameter>",
                                     }));
    // Numbers are stored low byte first: 307 is 0x0133 and appears as 33 01. Names carry a
    // two-byte length before them, 09 00 for "Parameter". The bounds that are not set still take
    // their place as a variant of type 0, without value bytes.
    EXPECT_EQ(testing_support::hex(toBinary(streamer)),
              "09 00 50 61 72 61 6D 65 74 65 72 00 00 00 00 00 00 33 01 "   // "Parameter", id, version, 307
              "07 00 56 41 52 49 41 4E 54 00 00 "                             // MIN_VALUE: type 0
              "07 00 56 41 52 49 41 4E 54 02 00 03 00 00 00 "                 // VALUE: long 3
              "07 00 56 41 52 49 41 4E 54 00 00 ");                           // MAX_VALUE: type 0
    // Reading starts from a null pointer, so the streamer has to create the parameter. The type 0
    // bounds come back as layers that are not set.
    Ptr read;
    CParameter::CStreamer reader(&read);
    ASSERT_EQ(fromBinary(toBinary(streamer), reader), 1);
    EXPECT_EQ(layers(read), "none|none|3 |none|none");
}

TEST_F(CParameterStreamerTest, TheConfigurationDialectKeepsEveryLayer)
{
    struct Case {
        std::int32_t id;
        CVariant* values[5];  // MIN, MAX, DEFAULT, USER, TEMP
        std::string layers;
    };
    // The fractions are exact in binary, so they survive the way through text unchanged. The angle
    // brackets in the text of 259 must not be taken for markup when the document is read.
    const Case cases[] = {
        {307, {new CVariant(0), new CVariant(1000), new CVariant(3), new CVariant(4), new CVariant(5)},
         "0 |1000 |3 |4 |5 "},
        {14, {new CVariant(0.5f), nullptr, new CVariant(1.25f), nullptr, new CVariant(0.75f)},
         "5.00000000e-01 |none|1.25000000e+00 |none|7.50000000e-01 "},
        {259, {nullptr, nullptr, new CVariant("Hello <world>"), new CVariant("DEBUG"), nullptr},
         "none|none|\"Hello <world>\"|\"DEBUG\"|none"},
        {330, {nullptr, nullptr, new CVariant(std::vector<double>{0.5, 6.0}), nullptr, nullptr},
         "none|none|5.0000000000000000e-01 6.0000000000000000e+00 |none|none"},
        {211, {nullptr, nullptr, new CVariant(std::vector<std::string>{"A", "B"}), nullptr, nullptr},
         "none|none|\"A\"\"B\"|none|none"},
    };
    for (const Case& c : cases) {
        Ptr p = parameter(c.id, c.values[2]);
        // setMin stops the process on null, so a missing bound is skipped here, whereas setUser
        // and setTemp below get the null of a missing layer as it is.
        if (c.values[0] != nullptr) p->setMin(c.values[0]);
        if (c.values[1] != nullptr) p->setMax(c.values[1]);
        p->setUser(c.values[3]);
        p->setTemp(c.values[4]);
        CParameter::CStreamer writer(&p);
        const std::string document = toXmlenvDocument(writer);
        // Starts as another parameter, id 1, so the id check below shows that the reader took the
        // id from the document.
        Ptr read = parameter(1);
        CParameter::CStreamer reader(&read);
        ASSERT_EQ(fromXmlenvDocument(document, reader), 1) << document;
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read->getId(), c.id);
        EXPECT_EQ(layers(read), c.layers) << document;
    }
}

TEST_F(CParameterStreamerTest, IdsOutsideTheCatalogueAreRefused)
{
    for (const char* id : {"0", "707", "65535"}) {
        const std::string document = lines({"<root>", "<Parameter ID=\"0\" VERSION=\"0\">",
                                            std::string("<ID>") + id + "</ID>", "<Def>3</Def>", "</Parameter>",
                                            "</root>"});
        // Starts with a valid parameter, so the null afterwards shows that a refused read empties
        // the pointer instead of leaving the old parameter in it.
        Ptr read = parameter(307);
        CParameter::CStreamer reader(&read);
        EXPECT_EQ(fromXmlenvDocument(document, reader), 3) << id;
        EXPECT_TRUE(read.isNull()) << id;
    }
    EXPECT_TRUE(traces.waitFor("PARI", "CParameter::CStreamer: unknown parameter id 707"));

    Ptr p = speedLimit();
    CParameter::CStreamer writer(&p);
    std::string bytes = toBinary(writer);
    // The offset follows from the layout: 2 length bytes, 9 for "Parameter" and 6 for object id
    // and version put the parameter id at bytes 17 and 18. 5000 is 0x1388, so 0x88 goes first.
    bytes[17] = static_cast<char>(0x88);  // PARAM_ID 307 becomes 5000
    bytes[18] = 0x13;
    Ptr read;
    CParameter::CStreamer reader(&read);
    EXPECT_EQ(fromBinary(bytes, reader), 3);
    EXPECT_TRUE(read.isNull());
}

TEST_F(CParameterStreamerTest, ValuesThatCannotStandForTheTypeAreDropped)
{
    struct Case {
        std::int32_t id;
        CVariant* value;
        bool kept;
    };
    const Case cases[] = {
        {307, new CVariant("900"), false},  // a text for a long
        {259, new CVariant(5), false},      // a number for a text
        {14, new CVariant(5), true},        // a long for a float reads as float
        {20, new CVariant(1.0f), true},     // a float for a bool
        {330, new CVariant(std::vector<std::int32_t>{1}), false},
    };
    for (const Case& c : cases) {
        Ptr p = parameter(c.id, c.value);
        CParameter::CStreamer writer(&p);
        Ptr read;
        CParameter::CStreamer reader(&read);
        // The round trip succeeds with 1 even for a value of the wrong type; that costs the
        // parameter its DEFAULT layer, not its existence.
        ASSERT_EQ(fromObjectXml(toObjectXml(writer), reader), 1);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read->hasLayer(CParameter::Default), c.kept) << c.id;
    }
    // This trace belongs to the first case, the text "900" for a long, so 4 is the type number of
    // a text.
    EXPECT_TRUE(traces.waitFor("PARI", "CParameter::CStreamer: VALUE of SEW_SPEED_LIMIT has the wrong type 4"));
}

TEST_F(CParameterStreamerTest, AReadParameterIsCountedOnce)
{
    Ptr p = speedLimit();
    // Taken after p exists, so p is already in the number and the read parameter accounts for the
    // one added.
    const std::int32_t before = CParameter::getLiveCount(307);
    CParameter::CStreamer writer(&p);
    Ptr read;
    CParameter::CStreamer reader(&read);
    ASSERT_EQ(fromObjectXml(toObjectXml(writer), reader), 1);
    EXPECT_EQ(CParameter::getLiveCount(307), before + 1);
    // The reader was given the address of read and holds no reference of its own, so this releases
    // the last one and the count falls back.
    read = nullptr;
    EXPECT_EQ(CParameter::getLiveCount(307), before);
}
