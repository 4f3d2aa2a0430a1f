/*
 * Checks how objects are rebuilt from their text form: a line with class name and id, then the
 * attributes as name, "=" and value in the order serialize asks for them. Most tests go through
 * the read helper and look at the final state: 1 when the text fits, 2 when it ends too early, 3
 * when it does not match. Reports go to standard output, where they are captured and compared. The
 * last test feeds in thousands of damaged texts and bounds the size of what is built.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "SerialisationFixtures.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/CString2ObjStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/Serialize.h"
#include "serialisation/SERI/TraceChannel.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using namespace fixtures;
using testing_support::captureStdout;

namespace {

// Three mandatory attributes in a fixed order, so a test can see which were still read after a
// mismatch in the first one.
class CFoo : public CTestObject {
public:
    const char* getName() const override { return "CFoo"; }
    std::int32_t getVersion() const override { return version; }
    void setVersion(std::int32_t v) override { version = v; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Speed", speed);
        SERI::stream(c, "Name", name);
        SERI::stream(c, "Count", count);
    }
    std::int32_t speed = 0;
    std::string name;
    std::int32_t count = 0;
    // Starts at 4 rather than 0, so that a version wrongly set during reading would be noticed.
    std::int32_t version = 4;
};

class CString2ObjStreamerTest : public testing::Test {
protected:
    // Streams the text into the object and returns the streamer's final state. If out is given,
    // its old contents are replaced by what was printed during this one read.
    int read(const std::string& text, SERI::IComplexType& object, std::string* out = nullptr)
    {
        SERI::CStringBufferReader reader(text.data(), static_cast<std::int32_t>(text.size()));
        SERI::CString2ObjStreamer streamer(&reader);
        const std::string printed = captureStdout([&] { streamer.streamComplexType(object); });
        if (out) *out = printed;
        return streamer.getState();
    }

    testing_support::TraceEnvironment m_trace;
};

}  // namespace

TEST_F(CString2ObjStreamerTest, ReadsTheWrittenLinesAndNotTheVersion)
{
    CFoo foo;
    EXPECT_EQ(read("CFoo 7 \r\n  Speed=5 \r\n  Name=\"ab\"\r\n  Count=2 \r\n\r\n", foo), 1);
    EXPECT_EQ(foo.id, 7);
    EXPECT_EQ(foo.speed, 5);
    EXPECT_EQ(foo.name, "ab");
    EXPECT_EQ(foo.count, 2);
    EXPECT_EQ(foo.version, 4) << "the version is no part of the text";
}

TEST_F(CString2ObjStreamerTest, AttributeNames)
{
    const struct {
        const char* text;
        int state;
        int reports;
        std::int32_t count;
    } cases[] = {
        {"CFoo 1 \r\n  Speed=5 \r\n  Name=\"\"\r\n  Count=2 \r\n", 1, 0, 2},
        {"CFoo 1 \r\n  Sp=5 \r\n  Name=\"\"\r\n  Count=2 \r\n", 1, 0, 2},      // a leading part passes
        {"CFoo 1 \r\n  Speex=5 \r\n  Name=\"\"\r\n  Count=2 \r\n", 3, 1, 0},   // later ones skipped
        {"CFoo 1 \r\n  Spxxx=5 \r\n  Name=\"\"\r\n  Count=2 \r\n", 3, 3, 0},  // one report a character
        {"CFoo 1 \r\n  Speedy=5 \r\n  Name=\"\"\r\n  Count=2 \r\n", 3, 1, 0},
    };
    for (const auto& c : cases) {
        CFoo foo;
        std::string out;
        EXPECT_EQ(read(c.text, foo, &out), c.state) << c.text;
        // The value is stored even when the name before it is wrong. With "Speex" the mismatch is
        // reported and 5 still lands in speed, but Count keeps its 0.
        EXPECT_EQ(foo.speed, 5) << c.text;
        EXPECT_EQ(foo.count, c.count) << c.text;
        int reports = 0;
        // Counts the reports by searching again one character behind each hit.
        for (std::size_t p = out.find("BadFormat"); p != std::string::npos; p = out.find("BadFormat", p + 1)) ++reports;
        EXPECT_EQ(reports, c.reports) << c.text << out;
    }
}

TEST_F(CString2ObjStreamerTest, ClassNameMustMatchExactly)
{
    // Unlike an attribute name, a class name may not be shortened: "CFo" fails just as the longer
    // "CFooBar" and the different "CBar" do. Neither id nor speed is touched then.
    for (const char* text : {"CFo 1 \r\n  Speed=5 \r\n", "CFooBar 1 \r\n  Speed=5 \r\n", "CBar 1 \r\n  Speed=5 \r\n"}) {
        CFoo foo;
        std::string out;
        EXPECT_EQ(read(text, foo, &out), 3) << text;
        EXPECT_EQ(foo.speed, 0);
        EXPECT_EQ(foo.id, 0);
        // rfind with position 0 tests for a prefix, so the position number at the end of the
        // message is left open.
        EXPECT_EQ(out.rfind("SERI/Warning/Default> CFoo : BadFormat Error during streaming at position ", 0), 0u) << out;
    }
}

TEST_F(CString2ObjStreamerTest, NullObjectAndCollectionOneLevelDown)
{
    CGolden golden;
    // The child is set and the values are emptied beforehand, so the null child and the three
    // numbers checked below must come from the text.
    golden.child = new CFixItem;
    golden.values.clear();
    // A collection puts its element count between name and "=", and the Child line has no
    // indentation, unlike the attributes around it.
    const std::string text =
        "CGolden 3 \r\n  Long=1 \r\n  ULong=2 \r\n  Short=3 \r\n  UShort=4 \r\n  Bool=0 \r\n  Float=5 \r\n"
        "  Double=6 \r\n  Text=\"t\"\r\n  Bytes=\"\" \r\n  Optional=1 \r\nChild=NULL\r\n  Values 3 =1 2 3 \r\n"
        "  Items 0 =\r\n  Map 0 =\r\n\r\n";
    EXPECT_EQ(read(text, golden), 1);
    EXPECT_EQ(golden.child, nullptr);
    EXPECT_EQ(golden.values, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(golden.f, 5.0f);
    EXPECT_FALSE(golden.b);
}

TEST_F(CString2ObjStreamerTest, TextThatDoesNotFitEndsInState3)
{
    const std::string head = "CGolden 3 \r\n  Long=";
    CGolden golden;
    EXPECT_EQ(read(head + "x \r\n", golden), 3) << "no number";
    CGolden refused;
    std::string out;
    // The count promises 2147483647 elements but three numbers follow. The list ends up with
    // three, so its size is not taken from the count.
    EXPECT_EQ(read("CGolden 3 \r\n  Long=1 \r\n  ULong=2 \r\n  Short=3 \r\n  UShort=4 \r\n  Bool=0 \r\n"
                   "  Float=5 \r\n  Double=6 \r\n  Text=\"t\"\r\n  Bytes=\"\" \r\n  Optional=1 \r\n"
                   "Child=NULL\r\n  Values 2147483647 =1 2 3 \r\n",
                   refused, &out),
              3);
    EXPECT_EQ(refused.values, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_NE(out.find("Values : BadFormat"), std::string::npos) << out;
    CGolden negative;
    EXPECT_EQ(read("CGolden 3 \r\n  Long=1 \r\n  ULong=2 \r\n  Short=3 \r\n  UShort=4 \r\n  Bool=0 \r\n"
                   "  Float=5 \r\n  Double=6 \r\n  Text=\"t\"\r\n  Bytes=\"\" \r\n  Optional=1 \r\n"
                   "Child=NULL\r\n  Values -1 =1 2 3 \r\n",
                   negative),
              3);
    EXPECT_EQ(negative.values, (std::vector<std::int32_t>{1, 2, 3})) << "a negative count sizes nothing";
    CGolden unknown;
    // CNope is well-formed as a name, but no creator is registered for it, so the object cannot be
    // made and the state is 3.
    EXPECT_EQ(read("CGolden 3 \r\n  Long=1 \r\n  ULong=2 \r\n  Short=3 \r\n  UShort=4 \r\n  Bool=0 \r\n"
                   "  Float=5 \r\n  Double=6 \r\n  Text=\"t\"\r\n  Bytes=\"\" \r\n  Optional=1 \r\nChild=CNope\r\n",
                   unknown, &out),
              3);
    EXPECT_NE(out.find("no class creator registered for class: CNope"), std::string::npos);
}

TEST_F(CString2ObjStreamerTest, TextEndingInsideTheObjectEndsInState2)
{
    CFoo foo;
    std::string out;
    // "Na" would pass as a leading part of Name if "=" followed, but here the text stops, which
    // gives state 2. Speed was read before that and keeps its 5; nothing is rolled back.
    EXPECT_EQ(read("CFoo 1 \r\n  Speed=5 \r\n  Na", foo, &out), 2);
    EXPECT_EQ(foo.speed, 5);
    CFoo empty;
    EXPECT_EQ(read("  \r\n", empty, &out), 2);
    // Blanks and a line end hold no class name. The whole output is compared, so exactly one
    // report may be printed.
    EXPECT_EQ(out, "SERI/Error/Default> Reader-Error while streaming IComplexType: CFoo\n");
}

TEST_F(CString2ObjStreamerTest, ClassNameAtTheVeryEndOfTheTextIsTakenWhole)
{
    class CHolder : public CTestObject {
    public:
        const char* getName() const override { return "CHolder"; }
        void serialize(SERI::ISerContext& c) override
        {
            // The text names the class of the child, so reading a pointer needs the factory to
            // create the object.
            SERI::stream(c, "Child", child, SERI::CGlobalFactory::getInstance());
        }
        ~CHolder() override { delete child; }
        // Begins with a real object so that reading NULL has something to clear.
        CFixItem* child = new CFixItem;
    } holder;
    // No blank or line end follows NULL, so the end of the text itself must close the name without
    // losing its last letter.
    EXPECT_EQ(read("CHolder 1 \r\nChild=NULL", holder), 1);
    EXPECT_EQ(holder.child, nullptr);
}

TEST_F(CString2ObjStreamerTest, HostileNeverCrashesNorSizesBeyondTheInput)
{
    // Reports below the highest level are silenced for the many bad inputs; the level is reset
    // after the loop because other tests compare these reports.
    SERI::traceChannel().setLevel(TCSI::Level::FatalError);
    CZoo full;
    full.fill();
    const std::string valid = toText(full);
    // Made of delimiters, digits and pieces of names from the format, so a replacement often
    // yields text that is nearly valid.
    const char alphabet[] = " =\r\n\"\\0123456789-+.eElementNULLCFixItemCZoo";
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string input = valid;
        // Even rounds overwrite one to six characters; odd rounds cut the text to a random shorter
        // length, possibly zero. The "- 1" leaves out the NUL that ends the alphabet.
        if (round % 2 == 0) {
            for (int n = 1 + random() % 6; n > 0; --n) input[random() % input.size()] = alphabet[random() % (sizeof alphabet - 1)];
        } else {
            input.resize(random() % valid.size());
        }
        CZoo zoo;
        SERI::CStringBufferReader reader(input.data(), static_cast<std::int32_t>(input.size()));
        SERI::CString2ObjStreamer streamer(&reader);
        streamer.streamComplexType(zoo);
        // An element takes at least one character of text, so all containers together cannot
        // rightly hold more elements than the input has characters. A container sized from a
        // damaged count would break this.
        ASSERT_LE(zoo.coeffs.size() + zoo.names.size() + zoo.items.size() + zoo.byId.size(), input.size());
    }
    SERI::traceChannel().resetLevel();
}
