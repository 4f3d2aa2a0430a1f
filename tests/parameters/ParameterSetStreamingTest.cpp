/*
 * Streams parameter sets, and the packers that hold one, through configuration XML, object XML and
 * binary, and compares the result with golden text or with what is read back. Most checks look at
 * one layer at a time: DEFAULT, USER or TEMP. In object XML and binary a packer writes its set as
 * a reference, followed by lists of TEMP and USER values; in the configuration dialect the whole
 * set is nested. With an archive installed, USER values of EEPROM parameters are stored there on
 * writing and fetched from there on reading. The archive is found through a static finder, so a
 * test has to install it before streaming and the fixture removes it afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ParamTesting.h"
#include "parameters/PARI/CParamSetPacker.h"
#include "parameters/PARI/CParameterSetValueStreamer.h"
#include "parameters/PARI/CReadParamSet.h"
#include "parameters/PARI/CRwParamSet.h"
#include "parameters/PARI/IParameterArchive.h"

using namespace param_testing;
using PARI::CParameter;
using PARI::CParamSetPacker;
using PARI::CReadParamSet;
using PARI::CRwParamSet;
using PARI::CVariant;
using Ptr = MMU::CRcPtr<CParameter>;

namespace {

// The archive as the value streaming sees it: values by id and a log of the calls.
class FakeArchive : public PARI::IParameterArchive {
public:
    // An unknown id gives a null pointer. find() is used because operator[] would add an empty
    // entry during a mere lookup.
    MMU::CRcPtrConst<CVariant> getValue(std::int32_t id) override
    {
        const auto found = values.find(id);
        return found == values.end() ? MMU::CRcPtrConst<CVariant>() : MMU::CRcPtrConst<CVariant>(found->second.get());
    }
    // Logs the call and keeps a clone, so the map does not depend on the caller's object. The
    // value must not be null, because it is cloned without a check.
    void setValue(std::int32_t id, const CVariant* value) override
    {
        std::string text;
        calls.push_back("set " + std::to_string(id) + " " + CVariant::toString(value, text));
        values[id] = MMU::CRcPtr<CVariant>(value->clone());
    }
    void clearValue(std::int32_t id) override
    {
        calls.push_back("clear " + std::to_string(id));
        values.erase(id);
    }
    void synchronizeEEProm() override { calls.push_back("sync"); }

    std::map<std::int32_t, MMU::CRcPtr<CVariant>> values;
    std::vector<std::string> calls;
};

// The finder is a lambda without captures, so it can reach the fixture's archive only through a
// variable of static duration.
FakeArchive* s_archive = nullptr;

class ParameterSetStreamingTest : public ParamTest {
protected:
    // The destructor body runs before the members are destroyed, so the finder is gone before the
    // archive it leads to. For tests that installed nothing, this changes nothing.
    ~ParameterSetStreamingTest() override
    {
        PARI::IParameterArchive::setFinder(nullptr);
        s_archive = nullptr;
    }
    // Called only by the test that needs an archive; the others stream USER values without one.
    void installArchive()
    {
        s_archive = &archive;
        PARI::IParameterArchive::setFinder([]() -> PARI::IParameterArchive* { return s_archive; });
    }

    // SEW_SPEED_LIMIT (0x4B) with DEFAULT 3 in 0 to 1000, QEL_WELCOME_TEXT (0x0F) "hi" with TEMP "x".
    static void fillDefinition(CRwParamSet& set)
    {
        // The arguments after the id are DEFAULT, minimum and maximum. 307 is added before 259 on
        // purpose or not, yet the golden text has 259 first, because a set iterates by ascending
        // id.
        set.addParameter(new CParameter(307, new CVariant(3), new CVariant(0), new CVariant(1000)));
        set.addParameter(new CParameter(259, new CVariant("hi")));
        set.getParameter(259)->setTemp(new CVariant("x"));
    }

    static std::string userOf(const CRwParamSet& set, std::int32_t id)
    {
        // With false the layer is read alone and may be null; with true the call falls back to the
        // layers below. The id must be in the set, since the result of getById() is used
        // unchecked.
        const CVariant* value = set.getById(id)->getValue(CParameter::User, false);
        std::string text;
        return value == nullptr ? "none" : CVariant::toString(value, text);
    }

    FakeArchive archive;
};

}  // namespace

TEST_F(ParameterSetStreamingTest, GoldenSetInTheConfigurationDialect)
{
    CRwParamSet set;
    fillDefinition(set);
    const std::string document = toXmlenvDocument(set);
    // Only values that exist get an element: 259 has no range and 307 has no TEMP. Numbers are
    // followed by a blank, strings are not.
    EXPECT_EQ(document, lines({"<root>", "<ParameterSet ID=\"0\" VERSION=\"0\">", "<Content>",
                               "<Element v=\"Parameter\">", "<ID>259 </ID>", "<Def>hi</Def>", "<Tmp>x</Tmp>",
                               "</Element>", "<Element v=\"Parameter\">", "<ID>307 </ID>", "<Min>0 </Min>",
                               "<Max>1000 </Max>", "<Def>3 </Def>", "</Element>", "</Content>", "</ParameterSet>",
                               "</root>"}));
    CRwParamSet read;
    // Parameter 1 is there to be lost: if reading merged into the set, the text written from it
    // would have a third element.
    read.addParameter(new CParameter(1));
    ASSERT_EQ(fromXmlenvDocument(document, read), 1);
    EXPECT_EQ(toXmlenvDocument(read), document) << "reading empties the set first";
}

TEST_F(ParameterSetStreamingTest, GoldenSetInObjectXml)
{
    CRwParamSet set;
    set.addParameter(new CParameter(307, new CVariant(3), new CVariant(0), new CVariant(1000)));
    std::string text;
    set.toXml(text);
    // This form carries the item count in SIZE and puts the DEFAULT, here 3, between minimum and
    // maximum. The uneven indent of Element and the empty line belong to the expected text, so
    // tidying these literals breaks the test.
    EXPECT_EQ(text, lines({
                        "<ParameterSet ID=\"0 \"  VERSION=\"0 \">",
                        "  <Content SIZE=\"1 \">",
                        "        <Element TYPE=\"Parameter\">",
                        "      <PARAM_ID>307 </PARAM_ID>",
                        "      <MIN_VALUE TYPE=\"VARIANT\">",
                        "        <VARIANT_TYPE>2 </VARIANT_TYPE>",
                        "        <VARIANT_VALUE>0 </VARIANT_VALUE>",
                        "      </MIN_VALUE>",
                        "      <VALUE TYPE=\"VARIANT\">",
                        "        <VARIANT_TYPE>2 </VARIANT_TYPE>",
                        "        <VARIANT_VALUE>3 </VARIANT_VALUE>",
                        "      </VALUE>",
                        "      <MAX_VALUE TYPE=\"VARIANT\">",
                        "        <VARIANT_TYPE>2 </VARIANT_TYPE>",
                        "        <VARIANT_VALUE>1000 </VARIANT_VALUE>",
                        "      </MAX_VALUE>",
                        "    </Element>",
                        "",
                        "  </Content>",
                        "</ParameterSet>",
                    }));
    CReadParamSet read;
    ASSERT_EQ(fromObjectXml(text, read), 1);
    EXPECT_EQ(read.getById(307)->getMax()->getLong(), 1000);
    ASSERT_EQ(fromBinary(toBinary(set), read), 1);
    EXPECT_EQ(read.size(), 1);
    // No USER or TEMP was stored, so asking for TEMP with fallback ends at the DEFAULT of 3.
    EXPECT_EQ(read.getById(307)->getValue(CParameter::Temp, true)->getLong(), 3);
}

TEST_F(ParameterSetStreamingTest, AReadSetReportsToItsObserversAndStopsAtABadItem)
{
    struct Counter : CParameter::CParameterCB {
        int calls = 0;
        void parameterChanged(CParameter&) override { ++calls; }
    } counter;
    CRwParamSet source;
    fillDefinition(source);
    CRwParamSet read;
    // The observer is added before the read, so the test covers both the reading itself and the
    // members it creates.
    read.addObserver(&counter);
    ASSERT_EQ(fromXmlenvDocument(toXmlenvDocument(source), read), 1);
    read.getParameter(307)->setTemp(new CVariant(5));
    // The single call comes from setTemp. Reading reported nothing, although it filled in a TEMP
    // for 259, and the members read are still connected to an observer added earlier.
    EXPECT_EQ(counter.calls, 1);

    std::string document = toXmlenvDocument(source);
    // 13 is the length of the replaced element: 4 for the opening tag, 4 for the number with its
    // blank, 5 for the closing tag.
    document.replace(document.find("<ID>307 </ID>"), 13, "<ID>999</ID>");
    EXPECT_EQ(fromXmlenvDocument(document, read), 3);
    // The set held two members from the first read. It is emptied, 259 is read, and the bad second
    // element ends the read, so one member is left.
    EXPECT_EQ(read.size(), 1) << "the items before the bad one stay";
    EXPECT_TRUE(read.contains(259));
}

TEST_F(ParameterSetStreamingTest, UserValuesOfUnstoredParametersBecomeFillers)
{
    // 157 has no flag 0x01 or 0x40: its USER value counts but is not written.
    CParamSetPacker packer("TEST");
    CRwParamSet& set = packer.getParamSet();
    set.addParameter(new CParameter(157, new CVariant(3)));
    set.addParameter(new CParameter(307, new CVariant(3), new CVariant(0), new CVariant(1000)));
    set.getParameter(157)->setUser(new CVariant(9));
    set.getParameter(307)->setUser(new CVariant(900));
    PARI::CParameterSetValueStreamer user("User", &set, CParameter::User);
    // The size counts both USER values, including that of 157, which the stream will not contain.
    EXPECT_EQ(user.getSize(), 2);
    Refs refs;
    const std::string text = toObjectXml(packer, &refs);
    // Cuts off everything before the value lists, so the comparison covers only those.
    const std::string values = text.substr(text.find("  <Temp"));
    // SIZE promises two items but only 307 is written, so an item with id -1 and an empty value
    // makes up the number. 157 sorts before 307, yet the filler comes last: real items first, then
    // padding up to the announced count.
    EXPECT_EQ(values, lines({
                          "  <Temp SIZE=\"0 \">",
                          "    ",
                          "  </Temp>",
                          "  <User SIZE=\"2 \">",
                          "        <Id>307 </Id>",
                          "    <Value TYPE=\"VARIANT\">",
                          "      <VARIANT_TYPE>2 </VARIANT_TYPE>",
                          "      <VARIANT_VALUE>900 </VARIANT_VALUE>",
                          "    </Value>",
                          "    <Id>-1 </Id>",
                          "    <Value TYPE=\"VARIANT\">",
                          "      <VARIANT_TYPE>0 </VARIANT_TYPE>",
                          "    </Value>",
                          "",
                          "  </User>",
                          "</TEST>",
                      }));

    CParamSetPacker again("TEST");
    Refs readRefs;
    ASSERT_EQ(fromObjectXml(text, again, &readRefs), 1);
    EXPECT_EQ(userOf(again.getParamSet(), 307), "900 ");
    // The filler is read over without touching a parameter, so the USER value of 157 is lost in
    // the round trip.
    EXPECT_EQ(userOf(again.getParamSet(), 157), "none");
}

TEST_F(ParameterSetStreamingTest, APackerRoundTripsDefinitionAndValues)
{
    CParamSetPacker packer("TEST");
    fillDefinition(packer.getParamSet());
    packer.getParamSet().getParameter(307)->setUser(new CVariant(900));
    // 2000 lies above the maximum of 1000, so the value read back below is 1000.
    packer.getParamSet().getParameter(307)->setTemp(new CVariant(2000));
    EXPECT_TRUE(packer.isChanged());
    Refs refs;
    const std::string bytes = toBinary(packer, &refs);
    // Writing a packer clears its changed mark, and reading one leaves the mark clear; a later
    // change to a member of the set raises it again.
    EXPECT_FALSE(packer.isChanged());
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->getAlias(), "ParameterSet");
    EXPECT_STREQ(refs[0]->getName(), "ParameterRef");

    CParamSetPacker read("TEST");
    Refs readRefs;
    ASSERT_EQ(fromBinary(bytes, read, &readRefs), 1);
    EXPECT_FALSE(read.isChanged());
    const CRwParamSet& set = read.getParamSet();
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(userOf(set, 307), "900 ");
    EXPECT_EQ(set.getById(307)->getValue(CParameter::Temp, false)->getLong(), 1000);
    EXPECT_EQ(set.getById(259)->getValue(CParameter::Temp, false)->getString(), "x");
    EXPECT_EQ(set.getById(307)->getMax()->getLong(), 1000);

    read.getParamSet().getParameter(259)->setTemp(new CVariant("y"));
    EXPECT_TRUE(read.isChanged());
    // Parameter 1 is not in the set, so there is nothing to clear and the result is null.
    EXPECT_TRUE(read.clearLayerOf(1, CParameter::Temp).isNull());
    EXPECT_EQ(read.getTarget(true), &read);
    EXPECT_EQ(read.getTarget(false), &read.getParamSet());
}

TEST_F(ParameterSetStreamingTest, APackerInTheConfigurationDialectNestsTheWholeSet)
{
    CParamSetPacker packer("TEST");
    fillDefinition(packer.getParamSet());
    packer.getParamSet().getParameter(307)->setUser(new CVariant(900));
    const std::string document = toXmlenvDocument(packer);
    // rfind with position 0 can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(document.rfind(lines({"<root>", "<TEST ID=\"1\" VERSION=\"0\">", "<ParameterSet ID=\"0\" VERSION=\"0\">",
                                    "<Content>"}),
                             0),
              0u);
    // The set stands inside the packer's element, so no reference is written and reading works
    // without a Refs list.
    EXPECT_EQ(document.find("ParameterSetRef"), std::string::npos);
    EXPECT_NE(document.find("<Usr>900 </Usr>"), std::string::npos);

    CParamSetPacker read("TEST");
    ASSERT_EQ(fromXmlenvDocument(document, read), 1);
    EXPECT_FALSE(read.isChanged());
    EXPECT_EQ(userOf(read.getParamSet(), 307), "900 ");
    EXPECT_EQ(read.getParamSet().getById(259)->getValue(CParameter::Temp, false)->getString(), "x");
}

TEST_F(ParameterSetStreamingTest, ResetToFactoryClearsTempThenUserInTheScope)
{
    CParamSetPacker packer("TEST");
    CRwParamSet& set = packer.getParamSet();
    set.addParameter(new CParameter(307, new CVariant(3)));  // 0x4B
    set.addParameter(new CParameter(138, new CVariant("en")));  // 0x4D, no 0x02
    set.addParameter(new CParameter(2, new CVariant(1)));  // 0x07
    for (std::int32_t id : {307, 2}) {
        set.getParameter(id)->setUser(new CVariant(8));
        set.getParameter(id)->setTemp(new CVariant(9));
    }
    set.getParameter(138)->setUser(new CVariant("de"));
    set.getParameter(138)->setTemp(new CVariant("fr"));
    CReadParamSet cleared;
    // The scope 0x08 selects 307 (0x4B) and 138 (0x4D) but not 2 (0x07). 307 loses both layers and
    // still counts once in the collected set; 138 loses only TEMP.
    packer.resetToFactory(cleared, 0x08);
    EXPECT_EQ(cleared.size(), 2);
    EXPECT_FALSE(set.getById(307)->hasLayer(CParameter::User));
    EXPECT_EQ(userOf(set, 138), "\"de\"") << "without 0x02 USER stays";
    EXPECT_FALSE(set.getById(138)->hasLayer(CParameter::Temp));
    EXPECT_TRUE(set.getById(2)->hasLayer(CParameter::Temp)) << "outside the scope";
    // A scope of 0 shares no bit with any flags, so it resets nothing.
    packer.resetToFactory(cleared, 0);
    EXPECT_TRUE(set.getById(2)->hasLayer(CParameter::Temp));
}

TEST_F(ParameterSetStreamingTest, UserValuesOfEepromParametersGoThroughTheArchive)
{
    installArchive();
    // 307 0x4B and 74 0x4F are EEPROM parameters (both clearable); 157 is not.
    CParamSetPacker packer("TEST");
    CRwParamSet& set = packer.getParamSet();
    set.addParameter(new CParameter(74, new CVariant(35)));
    set.addParameter(new CParameter(157, new CVariant(1)));
    set.addParameter(new CParameter(307, new CVariant(3)));
    set.getParameter(157)->setUser(new CVariant(2));
    set.getParameter(307)->setUser(new CVariant(900));
    set.getParameter(307)->setTemp(new CVariant(950));
    Refs refs;
    const std::string bytes = toBinary(packer, &refs);
    // 307 is stored with its TEMP of 950, which takes precedence over the USER value of 900. 74
    // has neither layer, so its entry is cleared, and 157 does not appear. Although 74 has the
    // lower id, the set call comes before the clear, and one synchronisation ends the sequence.
    EXPECT_EQ(archive.calls, (std::vector<std::string>{"set 307 950 ", "clear 74", "sync"}));

    // The log is emptied and the archive gets values that differ from those streamed, so the
    // checks can tell which source was used.
    archive.calls.clear();
    archive.values[307] = new CVariant(1200);
    archive.values[74] = new CVariant(40);
    archive.values[157] = new CVariant(5);
    CParamSetPacker read("TEST");
    Refs readRefs;
    ASSERT_EQ(fromBinary(bytes, read, &readRefs), 1);
    EXPECT_EQ(userOf(read.getParamSet(), 307), "1200 ") << "the archive wins over the stream";
    EXPECT_EQ(userOf(read.getParamSet(), 74), "40 ");
    EXPECT_EQ(userOf(read.getParamSet(), 157), "none") << "not an EEPROM parameter";
    // Reading only fetches from the archive; nothing is set, cleared or synchronised on the way.
    EXPECT_TRUE(archive.calls.empty());

    // Nothing stored: no synchronisation.
    CParamSetPacker quiet("QUIET");
    quiet.getParamSet().addParameter(new CParameter(157, new CVariant(1)));
    Refs quietRefs;
    toBinary(quiet, &quietRefs);
    EXPECT_TRUE(archive.calls.empty());
}

TEST_F(ParameterSetStreamingTest, ValueItemsOfTheWrongTypeAreSkipped)
{
    CParamSetPacker packer("TEST");
    packer.getParamSet().addParameter(new CParameter(259, new CVariant("hi")));  // string, 0x0F
    packer.getParamSet().getParameter(259)->setUser(new CVariant(5));
    Refs refs;
    const std::string bytes = toBinary(packer, &refs);
    CParamSetPacker read("TEST");
    Refs readRefs;
    ASSERT_EQ(fromBinary(bytes, read, &readRefs), 1);
    // The mismatched number is dropped with a trace line, while the read as a whole still ends
    // with 1.
    EXPECT_EQ(userOf(read.getParamSet(), 259), "none");
    EXPECT_TRUE(traces.waitFor("PARI", "CParameterSetValueStreamer: value of the wrong type for QEL_WELCOME_TEXT"));
}

TEST(ParameterSetStreamingDeathTest, TheReferenceTakesOnlyItsPackersSet)
{
    ScopedOSService service;
    CParamSetPacker packer("TEST");
    CRwParamSet other;
    CParamSetPacker::CParameterRef reference(&packer);
    EXPECT_EQ(reference.getObject(), &packer.getParamSet());
    EXPECT_EQ(reference.getObjectForReading(), &packer.getParamSet());
    // Setting the set that the reference already stands for is accepted; the next line shows that
    // a different set ends the process.
    reference.setObject(&packer.getParamSet());
    EXPECT_DEATH(reference.setObject(&other), "");
    EXPECT_DEATH(CParamSetPacker().getParamSet(), "");
    EXPECT_DEATH(CParamSetPacker::CParameterRef(nullptr), "");
}
