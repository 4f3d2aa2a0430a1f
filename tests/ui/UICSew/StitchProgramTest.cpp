// The stitch program written from stitch points: both documents byte for byte, the sideways
// feed split into actions of at most 1.08 mm, the two parameter branches, the file stored
// whole or not at all, and reading the text back through the object reader.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "parameters/PARI/CRwParamSet.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "serialisation/SERI/ISerContext.h"
#include "serialisation/SERI/Serialize.h"
#include "support/FileAccessTesting.h"
#include "support/ScopedOSService.h"
#include "support/TemporaryFolder.h"
#include "support/TraceLineCollector.h"
#include "ui/UICSew/CStitchPoint.h"
#include "ui/UICSew/CUSPReader.h"
#include "support/CommaLocale.h"

namespace {

using UICSew::CStitchPoint;
using UICSew::CUSPReader;

// A file that can't be opened yields an empty string, because getline fails on the first call, so
// the comparison in the test fails and nothing throws. Binary mode switches off newline
// translation: a carriage return in the golden file would stay in the text and show up as a
// difference.
std::string golden(const char* name)
{
    std::ifstream in(std::filesystem::path(QEL_SOURCE_DIR) / "tests/ui/UICSew/golden" / name, std::ios::binary);
    std::string text, line;
    // One piece per line in the file; the document itself has no line breaks.
    while (std::getline(in, line)) text += line;
    return text;
}

// A chain from (x, y, feedX, flags) rows.
struct Row {
    std::int32_t x, y, feedX;
    std::uint32_t flags;
};
// Owns its points: the destructor frees the whole chain, while the readers under test only borrow
// the head. A Chain must outlive the construction of its reader and must not be copied, since both
// copies would free the same points. Test tables therefore build it in place from braces.
class Chain {
public:
    Chain(std::initializer_list<Row> rows)
    {
        // Appending at the tail keeps the points in the order of the rows. The first row becomes
        // the head, and an empty list leaves the head null.
        CStitchPoint* tail = nullptr;
        for (const Row& r : rows) {
            auto* p = new CStitchPoint(r.x, r.y, r.flags);
            p->feedX = r.feedX;
            if (tail == nullptr) head = p;
            else tail->next = p;
            tail = p;
        }
    }
    ~Chain() { CStitchPoint::freeChain(head); }
    CStitchPoint* head = nullptr;
};

// Gives the first capture group of each match, or the whole match when the pattern has no group,
// in the order of the text.
std::vector<std::string> all(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    // Needs a name of its own: the iterator keeps a pointer to the regex, so a temporary would be
    // gone before the first step.
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        // The size counts the whole match as well as the groups, so 1 means a pattern without a
        // group.
        found.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
    }
    return found;
}

// Cuts out the text from the first action up to the last closing sequence of the list, so counts
// made on it don't pick up parameters from elsewhere in the document. Without an action the result
// is empty, and tests that count actions then see 0.
std::string actionsOf(const std::string& text)
{
    const std::size_t from = text.find("<Element TYPE='Action'>");
    const std::size_t to = text.rfind("</Child></Element></Child>");
    return from == std::string::npos ? std::string() : text.substr(from, to - from);
}

// What a consumer outside reads of the combination: its title and parameter set.
class CCombinationProbe : public SERI::IComplexType {
public:
    const char* getName() const override { return "Combination"; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Title", title);
        SERI::stream(c, "Property", parameters);
    }
    // The tests don't look at the id of the combination, so it reports 0 and drops whatever it is
    // given.
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}

    std::string title;
    PARI::CRwParamSet parameters;
};

// Keeps the id and version that the reader hands over. Both start at 0, which differs from the 1
// and 3 expected after a good read, so an untouched probe can be told from a filled one.
class CPackerProbe : public SERI::IComplexType {
public:
    const char* getName() const override { return "ElementTreePacker"; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Combination", combination); }
    std::uint16_t getObjectId() const override { return id; }
    void setObjectId(std::uint16_t value) override { id = value; }
    std::int32_t getVersion() const override { return version; }
    void setVersion(std::int32_t value) override { version = value; }

    std::uint16_t id = 0;
    std::int32_t version = 0;
    CCombinationProbe combination;
};

// Not an object: a reader gives it nothing.
class CPlainProbe : public SERI::ISerializable {
public:
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& s) override
    {
        // The count is the proof: it stays at 0 as long as the reader never calls into this
        // object.
        ++reads;
        return s;
    }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& s) override { return s; }
    const char* getName() const override { return "ElementTreePacker"; }
    int reads = 0;
};

bool hasError(testing_support::TraceLineCollector& lines)
{
    for (const auto& line : lines.lines()) {
        if (line.level == TCSI::Level::Error) return true;
    }
    return false;
}

class StitchProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops a factory left from earlier before the new one is set. The new factory is rooted
        // in the temporary folder, so ornavia.usd lands there and each test begins without one.
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.path()));
        TCSI::setTraceController(&lines);
    }
    void TearDown() override
    {
        // Must come before the members are destroyed: the controller points at the collector held
        // by this fixture.
        TCSI::setTraceController(nullptr);
        FSAI::IAbstractFactory::deleteInstance();
    }
    std::string file() { return testing_support::readFile(folder.path() / "ornavia.usd"); }

    ScopedOSService os;
    testing_support::TemporaryFolder folder{"stitchprogram"};
    testing_support::TraceLineCollector lines;
};

TEST_F(StitchProgramTest, TheTwoPointExampleMatchesBothGoldenTexts)
{
    Chain chain{{2000, 0, 0, 0}, {0, 3000, 0, 0}};
    MMU::CRcPtr<CUSPReader> reader(new CUSPReader(chain.head));
    // One chain gives two documents: getText returns the version 3 text, while the stored file
    // holds the version 2 text.
    EXPECT_EQ(reader->getText(), golden("stitch-program-v3.txt"));
    EXPECT_EQ(file(), golden("ornavia-v2.txt"));
    EXPECT_FALSE(reader->hasSidewaysMotion());
    EXPECT_TRUE(reader->wasFileWritten());
    // The chain stays the caller's and unchanged.
    EXPECT_EQ(CStitchPoint::countChain(chain.head), 2);
}

TEST_F(StitchProgramTest, ACommaDecimalLocaleWritesTheSameBytes)
{
    Chain chain{{2000, 0, 0, 0}, {0, 3000, 0, 0}};
    testing_support::CommaLocale locale;
    if (!locale.available()) GTEST_SKIP() << "no comma-decimal locale can be made here";
    MMU::CRcPtr<CUSPReader> reader(new CUSPReader(chain.head));
    // Both texts are taken while the comma locale is still set. A number formatted by that locale
    // would come out as 2,000000 and differ from the golden text.
    const std::string text = reader->getText(), stored = file();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, golden("stitch-program-v3.txt"));
    EXPECT_EQ(stored, golden("ornavia-v2.txt"));
}

TEST_F(StitchProgramTest, TheSidewaysFeedMovesAtMostOnePointZeroEightMillimetresPerAction)
{
    // Feed-only actions are recognised by their plain 0 for X and Y; an action that belongs to a
    // stitch writes six decimals, as in 0.000000.
    const std::string feedOnly = "<Element TYPE='Action'><X>0</X><Y>0</Y><FFX>";
    struct Case {
        std::int32_t dF;
        std::vector<std::string> ffx;
        int feedOnlyActions;
    } cases[] = {
        {1080, {"1.080000"}, 0},
        {1081, {"0.001000", "1.080000"}, 1},
        {-2500, {"-1.080000", "-0.340000", "-1.080000"}, 2},
    };
    // Once the feed exceeds 1080, the stitch's own action comes last and carries a full 1.08;
    // feed-only actions before it carry the rest, full steps first. For -2500 that leaves -1420,
    // written as -1.08 and -0.34, then -1.08 with the stitch. For 1081 only 0.001 goes ahead.
    for (const Case& c : cases) {
        // The needle stays at 0: only the feed moves, so no closing action follows.
        Chain chain{{0, 0, 0, 0}, {c.dF, 1000, c.dF, 0}};
        MMU::CRcPtr<CUSPReader> reader(new CUSPReader(chain.head));
        const std::string actions = actionsOf(reader->getText());
        EXPECT_EQ(all(actions, "<FFX>([^<]*)</FFX>"), c.ffx) << c.dF;
        EXPECT_EQ(all(actions, feedOnly).size(), std::size_t(c.feedOnlyActions)) << c.dF;
        // Two points give one action each, and the feed-only actions are added to these.
        EXPECT_EQ(all(actions, "<Element TYPE='Action'>").size(), std::size_t(2 + c.feedOnlyActions)) << c.dF;
        EXPECT_EQ(all(actions, "<ID>127</ID>").size(), std::size_t(c.feedOnlyActions)) << c.dF;
    }
}

TEST_F(StitchProgramTest, TheFeedOnlyAndSkippedFeedActionsKeepTheirExactPieces)
{
    Chain chain{{0, 0, 0, 0}, {1081, 1000, 1081, CStitchPoint::kSkip}};
    MMU::CRcPtr<CUSPReader> reader(new CUSPReader(chain.head));
    const std::string set =
        "<Property v='ParameterSet'><Content><Element v='Parameter'><ID>127</ID><Def>1</Def></Element></Content></Property>";
    // The runs of spaces are part of the expected bytes and differ between the two kinds of
    // action. The skip flag puts parameter 127 on the stitch's action too, where otherwise only
    // the feed-only action has it.
    EXPECT_EQ(actionsOf(reader->getText()),
              "<Element TYPE='Action'><X>0.000000</X><Y>0.000000</Y></Element>"
              "<Element TYPE='Action'><X>0</X><Y>0</Y><FFX>0.001000</FFX>  " + set + "   </Element>"
              "<Element TYPE='Action'><X>0.000000</X><Y>1.000000</Y><FFX>1.080000</FFX> " + set + "  </Element>");
}

TEST_F(StitchProgramTest, TheParameterBranchFollowsTheSidewaysMotion)
{
    struct Case {
        std::int32_t secondFeed;
        bool sideways;
        std::string maxSpeed;
        std::vector<std::string> branchIds;
        std::string foot;
    } cases[] = {
        {0, false, "9999.000000", {"120", "217", "408", "520"}, "K5C"},
        {1000, true, "500.000000", {"217", "120"}, "K9C"},
    };
    // The two cases differ only in the feed of the second point. With 1000 the speed limit drops
    // from 9999 to 500, the foot changes, and ids 217 and 120 swap places while 408 and 520 are
    // left out.
    for (const Case& c : cases) {
        Chain chain{{0, 0, 0, 0}, {2000, 1000, c.secondFeed, 0}};
        MMU::CRcPtr<CUSPReader> reader(new CUSPReader(chain.head));
        const std::string& text = reader->getText();
        EXPECT_EQ(reader->hasSidewaysMotion(), c.sideways);
        EXPECT_NE(text.find("<ID>1</ID><Min>0.000000</Min><Def>" + c.maxSpeed + "</Def>"), std::string::npos);
        EXPECT_NE(text.find("<ID>217</ID><Def>" + c.foot + "</Def>"), std::string::npos);
        // The ids between the orientation angle (334) and the foot alternatives (218).
        const std::size_t from = text.find("<ID>334</ID>"), to = text.find("<ID>218</ID>");
        // The 12 is the length of the text with id 334, so the search starts behind it and that id
        // is not in the list.
        EXPECT_EQ(all(text.substr(from + 12, to - from - 12), "<ID>([0-9]+)</ID>"), c.branchIds);
    }
}

TEST_F(StitchProgramTest, ActionCountsForSingleClosedTripleAndSkippedPoints)
{
    const std::uint32_t both = CStitchPoint::kTriple | CStitchPoint::kSkip;
    struct Case {
        const char* what;
        Chain chain;
        std::size_t actions, skipped;
    };
    // The feed of 3000 leaves 1920 ahead of the stitch, split into 1080 and 840: two feed-only
    // actions, each with id 127, besides the two for the points. A triple point gives three
    // actions, and skip marks all three. In the last case the needle ends 1000 away from its
    // start, which adds a closing action.
    Case cases[] = {
        {"one point", {{1500, 0, 0, 0}}, 1, 0},
        {"needle back at its start, feed elsewhere", {{0, 0, 0, 0}, {3000, 1000, 3000, 0}}, 2 + 2, 2},
        {"triple and skip", {{0, 0, 0, 0}, {0, 2000, 0, both}}, 1 + 3, 3},
        {"triple and a closing action", {{0, 0, 0, 0}, {1000, 2000, 0, CStitchPoint::kTriple}}, 1 + 3 + 1, 1},
    };
    for (const Case& c : cases) {
        MMU::CRcPtr<CUSPReader> reader(new CUSPReader(c.chain.head));
        const std::string actions = actionsOf(reader->getText());
        EXPECT_EQ(all(actions, "<Element TYPE='Action'>").size(), c.actions) << c.what;
        EXPECT_EQ(all(actions, "<ID>127</ID>").size(), c.skipped) << c.what;
    }
    // Forth, back and forth again: a net move of one.
    Chain triple{{0, 0, 0, 0}, {1000, 2000, 0, CStitchPoint::kTriple}};
    MMU::CRcPtr<CUSPReader> reader(new CUSPReader(triple.head));
    // The first 0 is the start point and the last 0 the closing action; the three between them add
    // up to 2.
    EXPECT_EQ(all(actionsOf(reader->getText()), "<Y>([^<]*)</Y>"),
              (std::vector<std::string>{"0.000000", "2.000000", "-2.000000", "2.000000", "0.000000"}));
}

TEST_F(StitchProgramTest, TheTextReadsBackIntoAGenericObject)
{
    Chain chain{{2000, 0, 0, 0}, {0, 3000, 0, 0}};
    MMU::CRcPtr<CUSPReader> reader(new CUSPReader(chain.head));
    CPackerProbe packer;
    // A second counted reference to the same reader, so that the read goes through the base class
    // as a caller outside would do it.
    MMU::CRcPtr<SDDI::CDeviceCatalogReader> handle(reader.get());
    EXPECT_TRUE(handle->read(packer));
    EXPECT_EQ(packer.id, 1);
    EXPECT_EQ(packer.version, 3);
    EXPECT_EQ(packer.combination.title, "'Created by embedded Ornavia'");
    const MMU::CRcPtrConst<PARI::CParameter> version = packer.combination.parameters.getById(168);
    ASSERT_FALSE(version.isNull());
    // Both checks stop the test, because the next line dereferences the value.
    ASSERT_NE(version->getValue(PARI::CParameter::Default, false), nullptr);
    EXPECT_EQ(version->getValue(PARI::CParameter::Default, false)->getLong(), 1);
    // A plain serialisable is not an object: nothing read, the reader's state.
    CPlainProbe plain;
    EXPECT_TRUE(reader->readObject(plain));
    EXPECT_EQ(plain.reads, 0);
}

TEST_F(StitchProgramTest, BadTextsFailTheReadWithAnErrorAndNoStop)
{
    Chain chain{{2000, 0, 0, 0}, {0, 3000, 0, 0}};
    std::string text = CUSPReader::buildDocument(chain.head, 3);
    std::string malformed = text;
    // Replaces exactly the 12 characters of the id element, so the markup stays well formed and
    // only the number is unreadable.
    malformed.replace(malformed.find("<ID>168</ID>"), 12, "<ID>x1y</ID>");
    const std::string cases[] = {"", text.substr(0, text.size() / 2), "<root><a></b></root>", malformed};
    for (const std::string& bad : cases) {
        // Without this, an error traced for an earlier text would satisfy the check for the next
        // one.
        lines.clear();
        CPackerProbe packer;
        EXPECT_FALSE(CUSPReader::readText(bad, packer)) << bad.size();
        // An empty text also has to fail, but no error line is demanded for it.
        if (!bad.empty()) {
            EXPECT_TRUE(hasError(lines)) << bad.size();
        }
    }
}

TEST_F(StitchProgramTest, AReaderWithoutPointsHasNoTextWritesNoFileAndReadsNothing)
{
    MMU::CRcPtr<CUSPReader> reader(new CUSPReader(nullptr));
    CPackerProbe packer;
    EXPECT_TRUE(reader->getText().empty());
    // False here, although a plain probe gets true from a reader with points: the result reflects
    // the reader's state, and without points there is no text to read from.
    EXPECT_FALSE(reader->readObject(packer));
    EXPECT_EQ(packer.id, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ornavia.usd"));
}

TEST_F(StitchProgramTest, AFailedWriteKeepsTheOldFileAndIsReported)
{
    testing_support::writeFile(folder.path() / "ornavia.usd", "old program");
    Chain chain{{2000, 0, 0, 0}, {0, 3000, 0, 0}};
    {
        // Has to be in force before the reader is made, since construction already writes the
        // file. It ends with the block, so the second reader below can write again.
        testing_support::NoRoomForFiles full;
        MMU::CRcPtr<CUSPReader> reader(new CUSPReader(chain.head));
        EXPECT_FALSE(reader->wasFileWritten());
        // The text doesn't depend on the file: it is complete even when storing failed.
        EXPECT_EQ(reader->getText(), golden("stitch-program-v3.txt"));
    }
    EXPECT_EQ(file(), "old program");
    EXPECT_TRUE(hasError(lines));
    MMU::CRcPtr<CUSPReader> again(new CUSPReader(chain.head));
    EXPECT_EQ(file(), golden("ornavia-v2.txt"));
}

}  // namespace
