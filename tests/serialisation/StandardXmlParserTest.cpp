// What the two XML writers produce is checked against a standard parser (tinyxml2): the
// documents are well-formed, a text value comes out of the standard parser as we meant it,
// and our readers give back the same objects.
#ifdef QEL_HAVE_TINYXML2

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "SerialisationFixtures.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;

namespace {

class StandardXmlParserTest : public testing::Test {
protected:
    testing_support::TraceEnvironment m_trace;
};

const std::vector<std::string> kTexts = {
    "<", "&", "\"", ">", "a<b>c&d\"e'f", "]]>", "&amp;", "&#60;", "<!-- x -->", "<![CDATA[x]]>",
    " lead", "trail ", "\"quoted\"", "back\\slash\\", "tab\tend", "line\nfeed", "cr\r\nlf", "\xC3\xA9t\xC3\xA9", "",
};

// A filled zoo whose texts hold every string of the list.
void fillWithTexts(CZoo& zoo)
{
    zoo.fill();
    zoo.text = "<tag attr=\"v\"> & </tag>";
    zoo.label = "]]> <";
    zoo.fixed.tag = "&lt; is not <";
    zoo.names = kTexts;
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        const std::string key = kTexts[i] + "#" + std::to_string(i);
        zoo.byName.emplace(key, new CFixItem(static_cast<std::int32_t>(i), kTexts[i]));
    }
}

// The texts of the "e" children of the element, as the standard parser sees them.
std::vector<std::string> itemTexts(const tinyxml2::XMLElement* element)
{
    std::vector<std::string> texts;
    for (const auto* e = element->FirstChildElement("e"); e != nullptr; e = e->NextSiblingElement("e")) {
        texts.emplace_back(e->GetText() == nullptr ? "" : e->GetText());
    }
    return texts;
}

std::string withoutCarriageReturns(std::string text)
{
    std::erase(text, '\r');
    return text;
}

}  // namespace

TEST_F(StandardXmlParserTest, XmlenvIsWellFormedAndKeepsEveryText)
{
    CZoo zoo;
    fillWithTexts(zoo);
    const std::string text = toXmlenv(zoo);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.data(), text.size()), tinyxml2::XML_SUCCESS) << document.ErrorStr() << "\n" << text;
    const tinyxml2::XMLElement* object = document.RootElement()->FirstChildElement("CZoo");
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->FirstChildElement("Text")->GetText(), zoo.text.c_str());
    EXPECT_EQ(itemTexts(object->FirstChildElement("Names")), kTexts) << "leading blanks and CR included";

    CZoo copy;
    ASSERT_EQ(fromXmlenv(text, copy), 1);
    EXPECT_EQ(copy.names, kTexts);
    EXPECT_EQ(copy.byName.size(), zoo.byName.size());
    EXPECT_EQ(toBinary(copy), toBinary(zoo));
}

// The object XML form of a text is its quoted, backslash-escaped form: the standard parser
// shows that form (with its own line-end normalisation), our reader the text itself.
TEST_F(StandardXmlParserTest, ObjectXmlIsWellFormedAndKeepsEveryText)
{
    CZoo zoo;
    fillWithTexts(zoo);
    const std::string text = toObjectXml(zoo);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.data(), text.size()), tinyxml2::XML_SUCCESS) << document.ErrorStr() << "\n" << text;
    const tinyxml2::XMLElement* object = document.RootElement();
    ASSERT_STREQ(object->Name(), "CZoo");
    EXPECT_STREQ(object->FirstChildElement("Text")->GetText(), "\"<tag attr=\\\"v\\\"> & </tag>\"");
    EXPECT_STREQ(object->FirstChildElement("Label")->GetText(), "\"]]> <\"");
    EXPECT_STREQ(object->Attribute("ID"), "65535 ");

    CZoo copy;
    ASSERT_EQ(fromObjectXml(text, copy), 1);
    EXPECT_EQ(copy.names, kTexts);
    EXPECT_EQ(toBinary(copy), toBinary(zoo));

    // What a standard parser rewrites (its own escaping, LF line ends) still reads back.
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    CZoo reprinted;
    ASSERT_EQ(fromObjectXml(printer.CStr(), reprinted), 1) << printer.CStr();
    EXPECT_EQ(reprinted.text, zoo.text);
    EXPECT_EQ(withoutCarriageReturns(reprinted.names.back()), withoutCarriageReturns(kTexts.back()));
}

#endif  // QEL_HAVE_TINYXML2
