// The current-table and step-divisor settings: the computed tables entry by entry, the
// configuration errors that leave a table unbuilt, and what each setting tells the consumer.
#include "RampTesting.h"

#include "support/XmlenvTesting.h"

using namespace ramp_testing;

namespace {

struct Entry {
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t flags;
};

// The cast to unsigned comes before the shift because an entry with a top byte above 127 is
// negative as a signed value, and shifting that would give a wrong level: 0xFF000004 has to split
// into 255, 0 and 4.
Entry split(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    return {v >> 24, (v >> 16) & 0xFF, v & 0xFFFF};
}

std::vector<std::int32_t> calculatedTable(double factor, bool reverse)
{
    CStepperRampStrategySetCalculatedCurrentTable table;
    table.setCurrent(factor, reverse);
    table.build();
    return table.getTable();
}

}  // namespace

// A macro, so that a failure is reported at the line of the check that used it. The value is split
// once, and the loop of one pass makes the whole a single statement.
#define EXPECT_ENTRY(value, ea, eb, ef)                   \
    do {                                                  \
        const Entry e_ = split(value);                    \
        EXPECT_EQ(e_.a, ea);                              \
        EXPECT_EQ(e_.b, eb);                              \
        EXPECT_EQ(e_.flags, std::uint32_t(ef));           \
    } while (0)

class RampSettingsTest : public RampTest {};

TEST_F(RampSettingsTest, CalculatedTables)
{
    struct Case {
        double factor;
        bool reverse;
        std::size_t index;
        Entry entry;
    };
    // The 32 entries make one full turn, 11.25 degrees apart, with fractions cut off: entry 1 is
    // 255 * cos = 250.1 and 255 * sin = 49.7, stored as 250 and 49. The levels are magnitudes, so
    // entry 16 has 255 and 0 again and only its flags tell it from entry 0. Factor 0.5 gives 127
    // from 127.5.
    for (const Case& c : std::vector<Case>{
             {1.0, false, 0, {255, 0, 0x04}},   {1.0, false, 1, {250, 49, 0}},    {1.0, false, 4, {180, 180, 0}},
             {1.0, false, 8, {0, 255, 0x40}},   {1.0, false, 16, {255, 0, 0x84}}, {1.0, false, 24, {0, 255, 0x48}},
             {1.0, true, 0, {255, 0, 0x04}},    {1.0, true, 1, {250, 49, 0x08}},  {1.0, true, 2, {235, 97, 0x08}},
             {1.0, true, 3, {212, 141, 0x08}},  {0.5, false, 0, {127, 0, 0x04}},  {0.5, false, 1, {125, 24, 0}},
         }) {
        const std::vector<std::int32_t> table = calculatedTable(c.factor, c.reverse);
        ASSERT_EQ(table.size(), 32u);
        // The macro sees only numbers, so this names the case when a check fails.
        SCOPED_TRACE(testing::Message() << c.factor << (c.reverse ? " reversed, entry " : ", entry ") << c.index);
        EXPECT_ENTRY(table[c.index], c.entry.a, c.entry.b, c.entry.flags);
    }
    for (std::int32_t entry : calculatedTable(0.0, false)) EXPECT_ENTRY(entry, 0u, 0u, 0x44);
}

TEST_F(RampSettingsTest, TablesWithAttributesOutOfRangeAreNotBuilt)
{
    // Just outside the range on either side; 0.0 and 1.0 themselves build a table in the test
    // above.
    for (double factor : {-0.1, 1.01}) {
        CStepperRampStrategySetCalculatedCurrentTable table;
        table.setCurrent(factor, false);
        table.build();
        EXPECT_TRUE(table.getTable().empty()) << factor;
        EXPECT_NE(table.getConfigurationError(), nullptr) << factor;
    }
    const std::vector<std::int32_t> sixteen(16, 0);
    std::vector<std::int32_t> beyond = sixteen;
    // Level 4 is one more than 3, the largest that the coding test below uses. Both sizes are
    // right in that case, so the value alone is refused.
    beyond[5] = 4;
    for (const auto& [a, b] : std::vector<std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>>>{
             {std::vector<std::int32_t>(15, 0), sixteen}, {sixteen, std::vector<std::int32_t>(17, 0)}, {sixteen, beyond}}) {
        CStepperRampStrategySetCurrentTableKZ2 table;
        table.setCoils(a, b);
        table.build();
        EXPECT_TRUE(table.getTable().empty());
        EXPECT_NE(table.getConfigurationError(), nullptr);
    }
    CStepperRampStrategySetPatternTableDral pattern;
    pattern.pattern() = {1, 2, 3, 4, 5, 6, 7};
    pattern.build();
    EXPECT_NE(pattern.getConfigurationError(), nullptr);
    // A strategy with an unbuilt table provides none.
    Recorder recorder;
    run(pattern, 0, 0, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(RampSettingsTest, KZ2TableCodesTheCoilLevels)
{
    // Both lists need 16 levels, and positions not set stay 0. The first three entries take the
    // magnitudes 1 to 3 with both signs, and entry 3 shows the code of two coils at level 0.
    std::vector<std::int32_t> a(16, 0);
    std::vector<std::int32_t> b(16, 0);
    a[0] = 3;
    b[0] = -3;
    a[1] = -2;
    b[1] = 1;
    a[2] = -1;
    b[2] = 2;
    CStepperRampStrategySetCurrentTableKZ2 table;
    table.setCoils(a, b);
    table.build();
    ASSERT_EQ(table.getTable().size(), 16u);
    EXPECT_EQ(table.getTable()[0], 0x08);
    EXPECT_EQ(table.getTable()[1], 0xA3);
    EXPECT_EQ(table.getTable()[2], 0xB2);
    EXPECT_EQ(table.getTable()[3], 0x44);
}

TEST_F(RampSettingsTest, SettingsTellTheConsumerAndTakeNoStepsOrTime)
{
    CStepperRampStrategyRef root(motion({}, 2, 8));
    auto* item = new CStepperRampStrategyUseCurrentTableItemIndex;
    item->setValue(5);
    static_cast<CStepperRampStrategyRoot*>(root.get())->appendChild(item);
    Recorder recorder;
    const Outcome out = run(*root.get(), 3, 40, &recorder);
    // The set-up comes first, with the table of 8 entries and the divisor 2 given to motion, and
    // the appended item index last, because the root runs its children in order.
    EXPECT_EQ(recorder.calls, texts({"T0/8", "[1", "U0", "]", "/2", "I5"}));
    EXPECT_EQ(out.steps, 3);
    EXPECT_EQ(out.timeUs, 40);
    EXPECT_EQ(root->getMinSteps(), 0);
}

TEST_F(RampSettingsTest, ComputedTablesAreBuiltWhenReadAndOnlyTheAttributesAreWritten)
{
    CStepperRampStrategySetCalculatedCurrentTable written;
    written.setStrategyName("table");
    written.setTableIndex(3);
    written.setCurrent(0.5, true);
    const std::string text = testing_support::toXmlenvDocument(written);
    EXPECT_EQ(text.find("<Table>"), std::string::npos) << text;

    CStepperRampStrategyRef read(new CStepperRampStrategySetCalculatedCurrentTable);
    ASSERT_EQ(testing_support::fromXmlenvDocument(text, *read.get()), 1) << text;
    auto* table = static_cast<CStepperRampStrategySetCalculatedCurrentTable*>(read.get());
    // No build call is made on the object that was read, so a table equal to a freshly calculated
    // one shows that reading built it.
    EXPECT_EQ(table->getTable(), calculatedTable(0.5, true));
    Recorder recorder;
    run(*table, 0, 0, &recorder);
    EXPECT_EQ(recorder.calls, texts({"T3/32"}));
}
