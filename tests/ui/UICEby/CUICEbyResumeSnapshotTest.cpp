// The resume snapshot of the combined design in a temporary data root: the ".xml" file byte for
// byte, the round trip that puts the first stitch back where it was, and snapshots that cannot
// be used (another version, a missing, truncated or damaged file) leaving the designs as they are.
#include "SnapshotTesting.h"

#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileOutput.h"

using namespace combined_testing;

namespace {

class CUICEbyResumeSnapshotTest : public CombinedDesignFilesTest {
protected:
    // Two designs (the first stitch at (100, 200)) in hoop 1 with basting setting 1, written.
    void writeGoodSnapshot()
    {
        attachHoop(5);
        announce(CUICEbyCombinedDesign::kBastingParameter, 1);
        addDesign(100, 200, 300, 400);
        addDesign(-50, -60, 10, 20);
        on([&] { combined->writeResumeSnapshot(); });
    }
    // What reading gives, with the designs changed before (every coordinate moved by 7, 9).
    std::int32_t readAfterAMove()
    {
        on([&] {
            UICEby::CUICEbyAffineTransform move;
            move.translate(7, 9);
            engine->designs.applyTransform(move);
        });
        std::int32_t result = 0;
        on([&] { result = combined->readResumeSnapshot(); });
        return result;
    }
};

// A bare long as the XMLENV writer writes it: the value text with its trailing blank.
std::string element(std::int32_t value) { return "<e>" + std::to_string(value) + " </e>\r\n"; }

}  // namespace

TEST_F(CUICEbyResumeSnapshotTest, TheXmlFileHoldsVersionHoopPositionAndBastingSettingAndNoTemporaryFileStays)
{
    writeGoodSnapshot();
    EXPECT_EQ(bytesOf("ebysnapshot.xml"), "<root>\r\n" + element(3) + element(1) + element(100) + element(200) + element(1) + "</root>\r\n");
    EXPECT_EQ(filesInRoot(), (std::vector<std::string>{"ebysnapshot.dat", "ebysnapshot.xml"}));
}

TEST_F(CUICEbyResumeSnapshotTest, AWriteThatFailsLeavesTheLastSnapshotWhole)
{
    writeGoodSnapshot();
    const std::string data = bytesOf("ebysnapshot.dat");
    const std::string xml = bytesOf("ebysnapshot.xml");
    addDesign(500, 500, 600, 600);
    {
        testing_support::NoRoomForFiles full;
        on([&] { combined->writeResumeSnapshot(); });
    }
    EXPECT_EQ(bytesOf("ebysnapshot.dat"), data);
    EXPECT_EQ(bytesOf("ebysnapshot.xml"), xml);
    EXPECT_EQ(filesInRoot(), (std::vector<std::string>{"ebysnapshot.dat", "ebysnapshot.xml"}));
}

TEST_F(CUICEbyResumeSnapshotTest, WithoutDesignsOrHoopTheReferenceIsTheOriginAndTheHoopMinusOne)
{
    on([&] { combined->writeResumeSnapshotXml(); });
    EXPECT_EQ(bytesOf("ebysnapshot.xml"), "<root>\r\n" + element(3) + element(-1) + element(0) + element(0) + element(0) + "</root>\r\n");
    std::int32_t result = 0;
    on([&] { result = combined->readResumeSnapshot(); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(changeRequests(), (std::vector<std::string>{"change 366=0 "}));
}

TEST_F(CUICEbyResumeSnapshotTest, OnlyBastingStitchesGiveTheOrigin)
{
    MemoryDesign& basting = addDesign(40, 50, 60, 70);
    on([&] { basting.setName(CUICEbyCombinedDesign::kBastingName); });
    on([&] { combined->writeResumeSnapshotXml(); });
    EXPECT_EQ(bytesOf("ebysnapshot.xml"), "<root>\r\n" + element(3) + element(-1) + element(0) + element(0) + element(0) + "</root>\r\n");
}

TEST_F(CUICEbyResumeSnapshotTest, ReadingPutsTheFirstStitchBackAndGivesEveryDesignAnEntry)
{
    writeGoodSnapshot();
    const std::vector<std::string> written = coordinates();
    changeRequests();
    on([&] { hoop->selectHoop(0, true); });
    EXPECT_EQ(readAfterAMove(), 1);
    EXPECT_EQ(coordinates(), written);
    on([&] {
        EXPECT_EQ(combined->getDesignCount(), 2);
        EXPECT_EQ(combined->getEntries().size(), 3U);
        EXPECT_NE(combined->getRootEntry(), nullptr);
        EXPECT_EQ(combined->getSelectedDesignIndex(), -1);
        EXPECT_EQ(hoop->getSelectedHoop(), 1);
    });
    EXPECT_EQ(engine->designs.clears, 1);
    EXPECT_EQ(changeRequests(), (std::vector<std::string>{"change 366=1 "}));
    const std::vector<std::string> told = notifications();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "changed 1 0");
}

TEST_F(CUICEbyResumeSnapshotTest, TheDesignsMoveSoThatTheFirstStitchLiesWhereTheXmlFileSays)
{
    writeGoodSnapshot();
    writeBytes("ebysnapshot.xml", "<root>\r\n" + element(3) + element(1) + element(150) + element(260) + element(0) + "</root>\r\n");
    EXPECT_EQ(readAfterAMove(), 1);
    const std::vector<std::string> read = coordinates();
    ASSERT_EQ(read.size(), 8U);
    EXPECT_EQ(read[0], "150,260");
    EXPECT_EQ(read[2], "350,460");
    EXPECT_EQ(read[4], "0,0");
}

TEST_F(CUICEbyResumeSnapshotTest, AMissingDataFileStillSelectsTheHoopAndLeavesTheDesigns)
{
    writeGoodSnapshot();
    std::filesystem::remove(file("ebysnapshot.dat"));
    const std::vector<std::string> before = coordinates();
    changeRequests();
    EXPECT_EQ(readAfterAMove(), 1);
    EXPECT_EQ(engine->designs.clears, 0);
    EXPECT_EQ(coordinates().size(), before.size());
    EXPECT_EQ(changeRequests(), (std::vector<std::string>{"change 366=1 "}));
}

// The file damaged as each case says: the reader answers -1 and changes nothing.
TEST_F(CUICEbyResumeSnapshotTest, UnusableSnapshotsLeaveTheDesignsUntouched)
{
    writeGoodSnapshot();
    const std::string data = bytesOf("ebysnapshot.dat");
    const std::string xml = bytesOf("ebysnapshot.xml");
    ASSERT_GT(data.size(), 40U);
    std::string versionThree;
    {
        SERI::CTextFileOutput out(0, "ebysnapshot.dat", SERI::kFormatBinary);
        out.writeLong(3);
        out.close();
        versionThree = bytesOf("ebysnapshot.dat");
    }
    struct SCase {
        const char* what;
        std::string data;
        std::string xml;
    };
    const std::vector<SCase> cases = {
        {"data of version 3", versionThree, xml},
        {"xml missing", data, ""},
        {"xml of version 2", data, "<root>\r\n" + element(2) + element(1) + element(0) + element(0) + element(0) + "</root>\r\n"},
        {"xml cut after the hoop", data, "<root>\r\n" + element(3) + element(1)},
        {"data cut to one byte", data.substr(0, 1), xml},
        {"data cut in its head", data.substr(0, 12), xml},
        {"data cut in the half", data.substr(0, data.size() / 2), xml},
        {"data without its last byte", data.substr(0, data.size() - 1), xml},
        {"data of garbage", testing_support::randomBytes(data.size(), 7), xml},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("ebysnapshot.dat", c.data);
        if (c.xml.empty()) {
            std::filesystem::remove(file("ebysnapshot.xml"));
        } else {
            writeBytes("ebysnapshot.xml", c.xml);
        }
        const std::vector<std::string> before = coordinates();
        const int clears = engine->designs.clears;
        std::size_t entries = 0;
        on([&] { entries = combined->getEntries().size(); });
        changeRequests();
        std::int32_t result = 0;
        on([&] { result = combined->readResumeSnapshot(); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(coordinates(), before);
        EXPECT_EQ(engine->designs.clears, clears);
        on([&] { EXPECT_EQ(combined->getEntries().size(), entries); });
        EXPECT_TRUE(changeRequests().empty());
    }
}

// Bytes of the data file changed one at a time: a reading either fails and changes nothing or
// reads designs whole.
TEST_F(CUICEbyResumeSnapshotTest, DamagedDataBytesNeverBreakTheReader)
{
    writeGoodSnapshot();
    const std::string data = bytesOf("ebysnapshot.dat");
    std::uint32_t seed = 12345;
    for (int round = 0; round < 60; ++round) {
        seed = seed * 1103515245U + 12345U;
        std::string damaged = data;
        const std::size_t at = (seed >> 8) % damaged.size();
        damaged[at] = static_cast<char>(damaged[at] ^ static_cast<char>(1U << ((seed >> 4) % 8)));
        writeBytes("ebysnapshot.dat", damaged);
        const std::vector<std::string> before = coordinates();
        std::int32_t result = 0;
        on([&] { result = combined->readResumeSnapshot(); });
        if (result == -1) {
            EXPECT_EQ(coordinates(), before) << "byte " << at;
        } else {
            EXPECT_EQ(result, 1);
            on([&] { EXPECT_EQ(combined->getEntries().size(), static_cast<std::size_t>(combined->getDesignCount()) + 1); });
        }
    }
}

// A first stitch beyond the long range (damaged design data) is recorded as the least long, as
// the machine's conversion gives it, and one within it towards zero.
TEST_F(CUICEbyResumeSnapshotTest, AFirstStitchBeyondTheLongRangeIsRecordedAsTheLeastLong)
{
    struct Row {
        float x;
        float y;
        std::int32_t recordedX;
        std::int32_t recordedY;
    };
    for (const Row& row : {Row{3.0e9F, -2.5F, INT32_MIN, -2}, Row{-1.0e12F, 2147483520.0F, INT32_MIN, 2147483520},
                           Row{std::nanf(""), 7.9F, INT32_MIN, 7}}) {
        on([&] { combined->clear(); });
        addDesign(row.x, row.y, 100, 100);
        on([&] { combined->writeResumeSnapshotXml(); });
        EXPECT_EQ(bytesOf("ebysnapshot.xml"), "<root>\r\n" + element(3) + element(-1) + element(row.recordedX) +
                                                  element(row.recordedY) + element(0) + "</root>\r\n")
            << row.x << " " << row.y;
    }
}

// A first stitch beyond the long range, read back with another recorded position: the move is
// the difference in 32 bits, wrapping as the machine's arithmetic does.
TEST_F(CUICEbyResumeSnapshotTest, AMoveFromAStitchBeyondTheLongRangeWrapsIn32Bits)
{
    attachHoop(5);
    addDesign(-3.0e9F, 0, 100, 100);
    on([&] { combined->writeResumeSnapshot(); });
    writeBytes("ebysnapshot.xml", "<root>\r\n" + element(3) + element(1) + element(200) + element(0) + element(0) + "</root>\r\n");
    std::int32_t result = 0;
    on([&] { result = combined->readResumeSnapshot(); });
    EXPECT_EQ(result, 1);
    float first = 0;
    on([&] { first = engine->designs.coordinates().at(0)->x; });
    // 200 - INT32_MIN wraps to -2147483448.
    EXPECT_FLOAT_EQ(first, -3.0e9F + static_cast<float>(-2147483448));
}
