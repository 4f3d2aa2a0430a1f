// The lookup tables: the nearest-key map, the step table both ways, and the adjustment table by
// index and by value ranges, read from their stored form and created by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/PDU/CAdjustmentTable.h"
#include "machine/PDU/CSmartMap.h"
#include "machine/PDU/CStepTable.h"
#include "machine/PDU/Registrations.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "support/XmlenvTesting.h"

using PDU::CAdjustmentTable;
using PDU::CAdjustmentTableEntry;
using PDU::CSmartMap;
using PDU::CStepTable;
using PDU::CStepTableRow;

namespace {

// Wraps the entries in a stored document that holds one table. Min 0 and Max 100 are fixed, so
// each test that uses it varies just the resolution and the entries.
std::string adjustmentText(const std::string& resolution, const std::string& entries)
{
    return "<root>\n<CAdjustmentTable ID=\"1\" VERSION=\"0\">\n<Resolution>" + resolution +
           "</Resolution>\n<Min>0</Min>\n<Max>100</Max>\n<Table>\n" + entries + "</Table>\n</CAdjustmentTable>\n</root>\n";
}

std::string entry(int index, int in, int out)
{
    return "<Element v=\"CAdjustmentTableEntry\">\n<Index>" + std::to_string(index) + "</Index>\n<InValue>" +
           std::to_string(in) + "</InValue>\n<OutValue>" + std::to_string(out) + "</OutValue>\n</Element>\n";
}

}  // namespace

TEST(SmartMapTest, AnswersTheNearestKeyTheHigherOneAtEqualDistanceAndTheEndsOutside)
{
    CSmartMap<double, double> map;
    // The keys go in out of order and sort() is not called here, so the lookups below have to
    // order the pairs themselves. Each value is twice its key, which shows that a found value
    // belongs to its key.
    for (const double key : {30.0, 10.0, 20.0}) map.add(key, key * 2);
    struct Row {
        double key;
        double found;
    };
    // 15 lies 5 from both 10 and 20, so the higher key 20 wins; 14 lies 4 from 10 and 6 from 20,
    // so 10 wins. 99 and -1e9 lie outside the keys and get the last and the first one.
    for (const Row row : {Row{15, 20}, Row{14, 10}, Row{25, 30}, Row{20, 20}, Row{5, 10}, Row{99, 30}, Row{10, 10},
                          Row{30, 30}, Row{29.9, 30}, Row{-1e9, 10}}) {
        const auto* pair = map.findNearest(row.key);
        ASSERT_NE(pair, nullptr) << row.key;
        EXPECT_EQ(pair->first, row.found) << row.key;
        EXPECT_EQ(pair->second, row.found * 2) << row.key;
    }
    EXPECT_TRUE(map.isSorted());
    map.add(1, 0);
    EXPECT_FALSE(map.isSorted()) << "an addition unsorts";
    // The lookup orders the map again after the addition: 2 is 1 away from the new key 1 and 8
    // away from 10.
    EXPECT_EQ(map.findNearest(2)->first, 1.0);
}

TEST(SmartMapTest, EmptyAndOnePairMapsAndIntegerKeysAtTheirLimits)
{
    CSmartMap<std::int32_t, double> map;
    EXPECT_EQ(map.findNearest(5), nullptr);
    map.add(7, 1.5);
    // With a single pair every key gets that pair. From INT32_MIN to 7 the distance is 2147483655,
    // more than a signed 32-bit value holds, so the distance must not be computed in the key's own
    // type.
    for (const std::int32_t key : {INT32_MIN, 0, 7, INT32_MAX}) EXPECT_EQ(map.findNearest(key)->second, 1.5) << key;
    map.add(INT32_MIN, -1.0);
    map.add(INT32_MAX, 2.0);
    // -100 is 107 away from 7 and over two thousand million away from INT32_MIN. The next two
    // lookups sit one step inside the limits and must get the limit itself.
    EXPECT_EQ(map.findNearest(-100)->first, 7);
    EXPECT_EQ(map.findNearest(INT32_MIN + 1)->first, INT32_MIN);
    EXPECT_EQ(map.findNearest(INT32_MAX - 1)->first, INT32_MAX);
    // Equal keys sort by value.
    CSmartMap<std::int32_t, std::int32_t> same;
    same.add(3, 9);
    same.add(3, 1);
    same.sort();
    EXPECT_EQ(same.pairs().front().second, 1);
}

TEST(SmartMapTest, TakesAtMost32767Pairs)
{
    CSmartMap<std::int32_t, std::int32_t> map;
    // The keys run from 0 to 32766, which fills the map exactly; the next addition is refused
    // through its return value.
    for (std::int32_t i = 0; i < CSmartMap<std::int32_t, std::int32_t>::kMaxPairs; ++i) ASSERT_TRUE(map.add(i, i));
    EXPECT_FALSE(map.add(-1, 0));
    EXPECT_EQ(map.findNearest(40000)->first, 32766);
    // Had the refused key -1 been stored, it would be nearer to -5 than 0 is, so this also shows
    // that a refused addition leaves the map unchanged.
    EXPECT_EQ(map.findNearest(-5)->first, 0);
}

TEST(StepTableTest, IsSearchedBothWaysOncePreparedAndDropsItsRows)
{
    CStepTable table;
    std::int32_t step = 17;
    double mm = -1.0;
    // Before prepare() both searches fail and leave their arguments alone, which is why step keeps
    // its 17.
    EXPECT_FALSE(table.findNearestStep(step, mm));
    EXPECT_FALSE(table.findNearestPosition(mm, step));
    EXPECT_EQ(step, 17);
    table.addRow(new CStepTableRow(10, 1.0));
    table.addRow(new CStepTableRow(20, 2.5));
    ASSERT_TRUE(table.prepare());
    // Both arguments are written on success: the searched one is replaced by the key that was
    // found. Step 17 is 3 away from 20 and 7 away from 10, so it becomes 20, with 2.5 mm beside
    // it.
    EXPECT_TRUE(table.findNearestStep(step, mm));
    EXPECT_EQ(step, 20);
    EXPECT_EQ(mm, 2.5);
    mm = 1.2;
    EXPECT_TRUE(table.findNearestPosition(mm, step));
    EXPECT_EQ(mm, 1.0);
    EXPECT_EQ(step, 10);
    EXPECT_TRUE(table.prepare()) << "a second time changes nothing";
    EXPECT_EQ(table.getRowCount(), 0u);
    // The rows are gone after preparation, so a prepared table is written with its Table element
    // but without a single row in it.
    const std::string written = testing_support::toXmlenvDocument(table);
    EXPECT_NE(written.find("<Table>"), std::string::npos) << written;
    EXPECT_EQ(written.find("CStepTableRow"), std::string::npos) << written;
    CStepTable empty;
    // A table without rows can be prepared, but a search in it still fails.
    ASSERT_TRUE(empty.prepare());
    EXPECT_FALSE(empty.findNearestStep(step, mm));
}

TEST(AdjustmentTableTest, WithAResolutionTheInputPicksTheEntryByIndex)
{
    CAdjustmentTable table;
    // The three entries stand at positions 0, 1 and 2, and their InValue is 0 throughout, so
    // neither Index nor InValue can be what selects the outputs below.
    ASSERT_EQ(testing_support::fromXmlenvDocument(adjustmentText("10", entry(0, 0, 100) + entry(1, 0, 101) + entry(10, 0, 110)),
                                                  table),
              1);
    struct Row {
        std::int32_t input;
        std::int32_t index;
        std::int32_t output;
    };
    // The entry at the position in the table, not by its Index; beyond the last, the last.
    for (const Row row : {Row{-5, 0, 100}, Row{100, 10, 110}, Row{250, 10, 110}, Row{19, 1, 101}, Row{0, 0, 100}}) {
        // Input 19 divided by the resolution 10 gives index 1, so the output is 101. Input 250 is
        // first limited to Max 100, which gives index 10; the table has just three positions, so
        // the last entry answers with 110.
        std::int32_t index = -1;
        std::int32_t output = -1;
        EXPECT_TRUE(table.getIndex(row.input, index)) << row.input;
        EXPECT_EQ(index, row.index) << row.input;
        EXPECT_TRUE(table.lookup(row.input, output)) << row.input;
        EXPECT_EQ(output, row.output) << row.input;
    }
}

TEST(AdjustmentTableTest, WithoutAResolutionTheInValueRangesDecideAndZeroIsWrittenForIt)
{
    CAdjustmentTable table;
    ASSERT_EQ(testing_support::fromXmlenvDocument(adjustmentText("0", entry(0, 20, 2) + entry(0, 10, 1)), table), 1);
    EXPECT_TRUE(table.getResolution().isNull());
    // The entries were stored with InValue 20 before 10; sorting puts them in rising order for the
    // range search.
    table.sortEntries();
    std::int32_t index = 0;
    EXPECT_FALSE(table.getIndex(5, index));
    struct Row {
        std::int32_t input;
        std::int32_t output;
    };
    // An InValue is the exclusive upper end of its range: 5 lies below 10 and gives 1, while 10
    // itself already belongs to the next entry and gives 2. 25 lies beyond the last range and
    // still gets the last entry.
    for (const Row row : {Row{5, 1}, Row{10, 2}, Row{25, 2}, Row{-3, 1}}) {
        std::int32_t output = -1;
        EXPECT_TRUE(table.lookup(row.input, output)) << row.input;
        EXPECT_EQ(output, row.output) << row.input;
    }
    EXPECT_NE(testing_support::toXmlenvDocument(table).find("<Resolution>0 </Resolution>"), std::string::npos);
    CAdjustmentTable empty;
    std::int32_t output = 42;
    EXPECT_FALSE(empty.lookup(50, output));
    EXPECT_EQ(output, 42);
}

TEST(AdjustmentTableTest, ARangeUpsideDownOrANegativeResolutionGivesNoIndex)
{
    CAdjustmentTable table;
    table.addEntry(new CAdjustmentTableEntry(0, 50, 7));
    table.setResolution(PARI::CNullableValue<std::int32_t>(-10));
    table.setRange(0, 100);
    std::int32_t index = 0;
    EXPECT_FALSE(table.getIndex(30, index));
    // The lookup does not depend on a valid index: it still answers from the table's one entry.
    std::int32_t output = 0;
    EXPECT_TRUE(table.lookup(30, output));
    EXPECT_EQ(output, 7);
    table.setResolution(PARI::CNullableValue<std::int32_t>(10));
    table.setRange(100, 0);
    EXPECT_FALSE(table.getIndex(150, index));
    EXPECT_TRUE(table.getIndex(100, index));
    EXPECT_EQ(index, 0);
}

TEST(LookupTableClassesTest, AreCreatedByNameAfterTheirRegistration)
{
    PDU::registerPDUClasses();
    // Registering a second time must do no harm, as the classes are created by name only
    // afterwards.
    PDU::registerPDUClasses();
    for (const char* name : {"CStepTable", "CStepTableRow", "CAdjustmentTable", "CAdjustmentTableEntry"}) {
        std::unique_ptr<SERI::IComplexType> made(SERI::CGlobalFactory::getInstance().create(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->getName(), name);
    }
}
