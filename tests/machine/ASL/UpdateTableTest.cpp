// The sensor foot's update table: whether the foot needs new firmware and which file it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KmtTesting.h"
#include "machine/ASL/CUpdateTable.h"

using namespace kmt_testing;
using ASL::CKmtVersionElement;
using ASL::CUpdateTable;

namespace {

// The installed versions are written without a dot ("0105") and the table's rows with one
// ("01.06"); the tests rely on the table comparing the two forms by their digits.
class UpdateTableTest : public KmtTest {
protected:
    void SetUp() override
    {
        KmtTest::SetUp();
        versions = &makeOn<ASL::CKmtVersions>(*asl);
    }
    // The foot's versions of sensor 0 (and sensor 1), then a table of rows (hardware,
    // bootloader, application).
    void foot(const std::string& application, const std::string& bootloader = "0027", const std::string& hardware = "0030",
              std::int32_t sensor = 0)
    {
        asl->run([&] {
            versions->setApplicationVersion(sensor, application);
            versions->setBootloaderVersion(sensor, bootloader);
            versions->setHardwareRevision(sensor, hardware);
        });
    }
    // Rows enter the table in the order given, which matters because both the first fitting row
    // and the later of two equal rows are decided by position.
    static void rows(CUpdateTable& table, const std::vector<std::vector<std::string>>& rows)
    {
        for (const auto& row : rows) table.addVersion(new CKmtVersionElement(row[0], row[1], row[2]));
    }

    ASL::CKmtVersions* versions = nullptr;
};

// A row has to match the foot's hardware and bootloader and be newer than its application. With
// 0105 installed, 01.06 counts as 106 against 105 and wins, although 01.08 follows it.
TEST_F(UpdateTableTest, TheFirstFittingNewerRowNamesTheFile)
{
    struct Case {
        const char* name;
        std::string installed;
        std::vector<std::vector<std::string>> rows;
        bool necessary;
        // The name is built from the row's digits without the dot; it stays empty when no row is
        // taken.
        std::string file;
    };
    const std::vector<Case> cases = {
        {"first newer row wins", "0105", {{"00.30", "00.27", "01.06"}, {"00.30", "00.27", "01.08"}}, true,
         "KMTApplication0106.hex"},
        {"no version counts as 0", "Invalid", {{"00.30", "00.27", "00.01"}}, true, "KMTApplication0001.hex"},
        {"another bootloader is skipped", "0105", {{"00.30", "00.28", "01.09"}, {"00.30", "00.27", "01.07"}}, true,
         "KMTApplication0107.hex"},
        {"another hardware is skipped", "0105", {{"00.31", "00.27", "01.09"}}, false, ""},
        {"the same revision is not newer", "0105", {{"00.30", "00.27", "01.05"}}, false, ""},
        {"a malformed revision is never taken", "0105", {{"00.30", "00.27", "1.9/.."}}, false, ""},
        {"no rows", "0105", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foot(c.installed);
        // The versions are set before the table is asked, and each case gets its own table, so
        // neither rows nor a chosen file carry over.
        CUpdateTable table(versions);
        rows(table, c.rows);
        EXPECT_EQ(table.isUpdateNecessary(), c.necessary);
        EXPECT_EQ(table.getFileName(), c.file);
    }
    // The trace covers all cases together, and only the first of them picks this file, so the line
    // must appear exactly once.
    EXPECT_EQ(count(TCSI::Level::Warning, "Update is necessary. Update-File Name= KMTApplication0106.hex"), 1u);
}

TEST_F(UpdateTableTest, AnEmptyLeftSensorLeavesTheDecisionToTheRightOne)
{
    // Sensor 0 has no versions at all, so those of sensor 1 decide: 01.02 equals its 102 and is
    // passed over, 01.03 is newer and gets taken.
    foot("", "", "");
    foot("0102", "0027", "0030", 1);
    CUpdateTable table(versions);
    rows(table, {{"00.30", "00.27", "01.02"}, {"00.30", "00.27", "01.03"}});
    EXPECT_TRUE(table.isUpdateNecessary());
    EXPECT_EQ(table.getFileName(), "KMTApplication0103.hex");
}

// Unlike isUpdateNecessary(), this selection accepts a file equal to the installed version: 109
// against 109 succeeds, and only an older file is refused. It also reduces the table to the one
// chosen row.
TEST_F(UpdateTableTest, TheNewestFileIsKeptAndRefusedWhenTheFootIsNewer)
{
    foot("0109");
    CUpdateTable table(versions);
    rows(table, {{"00.30", "00.27", "01.06"}, {"00.30", "00.27", "01.09"}, {"00.30", "00.27", "01.07"}});
    EXPECT_TRUE(table.selectNewestUpdate());
    ASSERT_EQ(table.getVersions().size(), 1u);
    EXPECT_EQ(table.getFileName(), "KMTApplication0109.hex");

    foot("0110");
    // A second table is needed because the selection has already cut the first one down.
    CUpdateTable older(versions);
    rows(older, {{"00.30", "00.27", "01.09"}});
    EXPECT_FALSE(older.selectNewestUpdate());
    EXPECT_EQ(count(TCSI::Level::Error,
                    "Message: Update not necessary: Software on KMT-foot is newer than the found software."),
              1u);
    // Without rows there is nothing to choose, so the selection fails as well.
    CUpdateTable empty(versions);
    EXPECT_FALSE(empty.selectNewestUpdate());
}

// The flag says whether a dot separates the pairs. Each pair is read on its own and the first is
// worth a hundred: "1x" counts as 1 and "07" as 7, giving 107, while a pair without leading digits
// counts as 0.
TEST(UpdateTableRevisionTest, ARevisionCountsAsItsTwoPairsOfDigits)
{
    EXPECT_EQ(CUpdateTable::revisionNumber("01.07", true), 107);
    EXPECT_EQ(CUpdateTable::revisionNumber("0107", false), 107);
    EXPECT_EQ(CUpdateTable::revisionNumber("Invalid", false), 0);
    EXPECT_EQ(CUpdateTable::revisionNumber("1x07", false), 107);
    EXPECT_EQ(CUpdateTable::revisionNumber("", false), 0);
}

}  // namespace

// The kept row differs from the foot's hardware 0030 and bootloader 0027, so this selection goes
// by the application revision alone.
TEST_F(UpdateTableTest, OfTwoEqualRevisionsTheNewestFileKeepsTheLaterRow)
{
    foot("0105");
    CUpdateTable table(versions);
    rows(table, {{"00.30", "00.27", "01.06"}, {"00.31", "00.28", "01.06"}});
    EXPECT_TRUE(table.selectNewestUpdate());
    ASSERT_EQ(table.getVersions().size(), 1u);
    // Both rows lead to the same file name, so only the hardware revision shows which of them was
    // kept.
    EXPECT_EQ(table.getVersions().front()->getHardwareRevision(), "00.31");
    EXPECT_EQ(table.getFileName(), "KMTApplication0106.hex");
}
