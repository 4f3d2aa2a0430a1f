/*
 * Turns the attributes of the setting strategies into current tables and passes tables and
 * selections to the consumer, leaving steps and time untouched. A table strategy reads the base
 * attributes, then its own, and then calls build, which runs makeTable and keeps either a full
 * table or an error text. runRamp hands the kept table on; the selecting strategies pass on their
 * one value.
 */
#include "io/IOPI/CStepperRampSettings.h"

#include <cmath>
#include <numbers>

#include "serialisation/SERI/Serialize.h"

namespace IOPI {

namespace {

// cos and sin of 2*pi*k/32, to 12 decimal places.
double tableValue(double x)
{
    // cos of a quarter turn comes out near 6e-17 in double arithmetic and becomes 0 here; a result
    // a hair below 1 would become 1 before makeTable cuts off the fraction.
    return std::round(x * 1e12) / 1e12;
}

std::uint32_t coilFlags(std::int32_t current, std::uint32_t negative, std::uint32_t off)
{
    if (current < 0) return negative;
    if (current == 0) return off;
    return 0;
}

// The 4-bit code of a coil level from -3 to 3.
std::int32_t levelCode(std::int32_t level)
{
    // The level is shifted by 3 to index the array: -3 gives 8, 0 gives 4, 3 gives 0. There is no
    // range check here, so the caller must have tested the level first.
    static constexpr std::int32_t codes[] = {8, 10, 11, 4, 3, 2, 0};
    return codes[level + 3];
}

}  // namespace

void CStepperRampStrategyCurrentTableBase::serialize(SERI::ISerContext& context)
{
    IStepperRampStrategy::serialize(context);
    SERI::stream(context, "TableIdx", m_tableIndex);
}

void CStepperRampStrategyCurrentTableBase::build()
{
    // The computed tables are appended entry by entry, so a second build must start from an empty
    // table.
    m_table.clear();
    m_error = makeTable(m_table);
    // makeTable can fail halfway, for example at the tenth coil level, and leave entries behind;
    // an error therefore goes with an empty table.
    if (m_error != nullptr) m_table.clear();
}

void CStepperRampStrategyCurrentTableBase::runRamp(std::int32_t&, std::int32_t&, IStepperRampCB* consumer)
{
    // The table goes out by reference and CStepperRampSingleStep keeps its address, so this
    // strategy must stay alive and must not be rebuilt while a recorded motion is in use.
    if (consumer != nullptr && m_error == nullptr) consumer->setCurrentTable(m_table, m_tableIndex, this);
}

void CStepperRampStrategySetCurrentTable::serialize(SERI::ISerContext& context)
{
    CStepperRampStrategyCurrentTableBase::serialize(context);
    SERI::stream(context, "Table", m_values);
    // Building comes last because makeTable needs the attributes read just above, which the base
    // class does not know.
    if (isReading()) build();
}

const char* CStepperRampStrategySetCurrentTable::makeTable(Table& table) const
{
    table = m_values;
    return nullptr;
}

void CStepperRampStrategySetCalculatedCurrentTable::serialize(SERI::ISerContext& context)
{
    CStepperRampStrategyCurrentTableBase::serialize(context);
    SERI::stream(context, "CurrentFactor", m_currentFactor);
    SERI::stream(context, "ReverseOrder", m_reverseOrder);
    if (isReading()) build();
}

const char* CStepperRampStrategySetCalculatedCurrentTable::makeTable(Table& table) const
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(m_currentFactor >= 0.0 && m_currentFactor <= 1.0)) return "its CurrentFactor lies outside 0 to 1";
    for (std::int32_t position = 0; position < 32; ++position) {
        // Reversed, position 0 keeps angle 0, position 1 takes k = 31 and position 31 takes k = 1:
        // the same cycle run backwards from the same start.
        const std::int32_t k = m_reverseOrder && position > 0 ? 32 - position : position;
        const double angle = 2.0 * std::numbers::pi * k / 32.0;
        // The cast cuts towards zero: with factor 1, position 4 gives 0.7071 * 255 = 180.3, so 180
        // for both coils. A value that is cut to 0 gets the off flag, whatever its sign was.
        const auto a = static_cast<std::int32_t>(m_currentFactor * tableValue(std::cos(angle)) * 255.0);
        const auto b = static_cast<std::int32_t>(m_currentFactor * tableValue(std::sin(angle)) * 255.0);
        // With factor 1, position 0 gives 0xFF000004 (A at 255, B off) and position 8 gives
        // 0x00FF0040 (A off, B at 255).
        const std::uint32_t entry = (std::uint32_t(std::abs(a)) << 24) | (std::uint32_t(std::abs(b)) << 16) |
                                    coilFlags(a, 0x80, 0x40) | coilFlags(b, 0x08, 0x04);
        table.push_back(static_cast<std::int32_t>(entry));
    }
    return nullptr;
}

void CStepperRampStrategySetCurrentTableKZ2::serialize(SERI::ISerContext& context)
{
    CStepperRampStrategyCurrentTableBase::serialize(context);
    SERI::stream(context, "CoilA", m_coilA);
    SERI::stream(context, "CoilB", m_coilB);
    if (isReading()) build();
}

const char* CStepperRampStrategySetCurrentTableKZ2::makeTable(Table& table) const
{
    // The loop reads both lists with the same index, so both lengths must be settled before it.
    if (m_coilA.size() != 16 || m_coilB.size() != 16) return "CoilA and CoilB need 16 levels each";
    for (std::size_t i = 0; i < 16; ++i) {
        if (m_coilA[i] < -3 || m_coilA[i] > 3 || m_coilB[i] < -3 || m_coilB[i] > 3) {
            return "a coil level lies outside -3 to 3";
        }
        // Levels 0 and 0 give 0x44; level 3 for A and -3 for B give 0x08.
        table.push_back(levelCode(m_coilA[i]) << 4 | levelCode(m_coilB[i]));
    }
    return nullptr;
}

void CStepperRampStrategySetPatternTableDral::serialize(SERI::ISerContext& context)
{
    CStepperRampStrategyCurrentTableBase::serialize(context);
    SERI::stream(context, "Pattern", m_pattern);
    if (isReading()) build();
}

const char* CStepperRampStrategySetPatternTableDral::makeTable(Table& table) const
{
    // Eight is also one of the table sizes that phaseAdvance can play.
    if (m_pattern.size() != 8) return "its Pattern needs 8 values";
    table = m_pattern;
    return nullptr;
}

void CStepperRampStrategyUseCurrentTable::runRamp(std::int32_t&, std::int32_t&, IStepperRampCB* consumer)
{
    if (consumer == nullptr) return;
    // CStepperRampSingleStep remembers a single open block, so this pair inside a repeated block
    // would wipe the outer start and repeat count. That is why getNesting answers kOutermost.
    consumer->onBlockStart(1);
    consumer->useCurrentTable(getValue());
    consumer->onBlockEnd();
}

void CStepperRampStrategyUseCurrentTableItemIndex::runRamp(std::int32_t&, std::int32_t&, IStepperRampCB* consumer)
{
    if (consumer != nullptr) consumer->useCurrentTableItemIndex(getValue());
}

const char* CStepperRampStrategyUseStepDivisor::getConfigurationError() const
{
    // runRamp passes the value on unchecked; a bad divisor is caught here by the tree check, or by
    // the recorder when a step is added.
    switch (getValue()) {
    case 1:
    case 2:
    case 4:
    case 8: return nullptr;
    default: return "its StepDivisor is none of 1, 2, 4 and 8";
    }
}

void CStepperRampStrategyUseStepDivisor::runRamp(std::int32_t&, std::int32_t&, IStepperRampCB* consumer)
{
    if (consumer != nullptr) consumer->useStepDivisor(getValue());
}

}  // namespace IOPI
