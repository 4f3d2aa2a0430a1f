// The strategies that set the motor up instead of stepping: four provide a current table
// (the coil currents at each position of the electrical cycle) under an index, three select
// the table, the position of the next step in it, and the step divisor. They take no steps
// and no time. Computed tables are built while the strategy is read; a table whose attributes
// are out of range is not built, and the strategy reports a configuration error instead.
#pragma once

#include <cstdint>
#include <vector>

#include "io/IOPI/IStepperRampStrategy.h"
#include "io/IOPI/RampStrategyClass.h"

namespace IOPI {

// What the four table strategies share: the index, the kept table and its hand-over.
class CStepperRampStrategyCurrentTableBase : public IStepperRampStrategy {
public:
    using Table = std::vector<std::int32_t>;

    void serialize(SERI::ISerContext& context) override;
    // setCurrentTable with the kept table (nothing while the table is not built).
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    std::int32_t getMinSteps() override { return 0; }
    const char* getConfigurationError() const override { return m_error; }
    Nesting getNesting() const override { return Nesting::kOutermost; }

    const Table& getTable() const { return m_table; }
    void setTableIndex(std::uint16_t index) { m_tableIndex = index; }

    // Builds the table from the attributes (done after reading).
    void build();

protected:
    // The table from the attributes, or the reason it cannot be built.
    virtual const char* makeTable(Table& table) const = 0;

private:
    std::uint16_t m_tableIndex = 0;
    Table m_table;
    const char* m_error = nullptr;
};

class CStepperRampStrategySetCurrentTable : public CStepperRampStrategyCurrentTableBase {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategySetCurrentTable)

    void serialize(SERI::ISerContext& context) override;
    Table& values() { return m_values; }

protected:
    const char* makeTable(Table& table) const override;

private:
    Table m_values;
};

// 32 entries from a cosine and sine: bits 24..31 coil A's magnitude, 16..23 coil B's, and the
// flags 0x80 A negative, 0x40 A off, 0x08 B negative, 0x04 B off.
class CStepperRampStrategySetCalculatedCurrentTable : public CStepperRampStrategyCurrentTableBase {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategySetCalculatedCurrentTable)

    void serialize(SERI::ISerContext& context) override;
    void setCurrent(double factor, bool reverseOrder)
    {
        m_currentFactor = factor;
        m_reverseOrder = reverseOrder;
    }

protected:
    const char* makeTable(Table& table) const override;

private:
    double m_currentFactor = 1.0;
    bool m_reverseOrder = false;
};

// 16 entries from the coil levels -3..3 of "CoilA" and "CoilB": code A << 4 | code B.
class CStepperRampStrategySetCurrentTableKZ2 : public CStepperRampStrategyCurrentTableBase {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategySetCurrentTableKZ2)

    void serialize(SERI::ISerContext& context) override;
    void setCoils(const Table& coilA, const Table& coilB)
    {
        m_coilA = coilA;
        m_coilB = coilB;
    }

protected:
    const char* makeTable(Table& table) const override;

private:
    Table m_coilA;
    Table m_coilB;
};

// The 8 values of "Pattern" as they are.
class CStepperRampStrategySetPatternTableDral : public CStepperRampStrategyCurrentTableBase {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategySetPatternTableDral)

    void serialize(SERI::ISerContext& context) override;
    Table& pattern() { return m_pattern; }

protected:
    const char* makeTable(Table& table) const override;

private:
    Table m_pattern;
};

// Selects the current table "TableIdx"; it frames the selection as a block of its own, directly
// on the consumer.
class CStepperRampStrategyUseCurrentTable : public TSingleValueStrategy<std::uint16_t> {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyUseCurrentTable)

    CStepperRampStrategyUseCurrentTable() : TSingleValueStrategy("TableIdx") {}
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    Nesting getNesting() const override { return Nesting::kOutermost; }
};

// The next step goes to position "ItemIdx" of the current table.
class CStepperRampStrategyUseCurrentTableItemIndex : public TSingleValueStrategy<std::uint32_t> {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyUseCurrentTableItemIndex)

    CStepperRampStrategyUseCurrentTableItemIndex() : TSingleValueStrategy("ItemIdx") {}
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    Nesting getNesting() const override { return Nesting::kOutermost; }
};

// The following steps are full steps divided by "StepDivisor" (1, 2, 4 or 8).
class CStepperRampStrategyUseStepDivisor : public TSingleValueStrategy<std::uint16_t> {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyUseStepDivisor)

    CStepperRampStrategyUseStepDivisor() : TSingleValueStrategy("StepDivisor") {}
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    const char* getConfigurationError() const override;
    Nesting getNesting() const override { return Nesting::kOutermost; }
};

}  // namespace IOPI
