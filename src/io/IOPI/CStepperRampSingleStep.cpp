/*
 * Records the callbacks of a ramp strategy as a fixed array of steps and plays them back one by
 * one. start clears the state, runs the strategy against this object and drops the recording if a
 * callback refused something. Table, divisor, direction and item index are running settings that
 * addStep copies into the entry, so later changes do not touch steps already recorded. getNextStep
 * then walks the cursor through the entries, and adjustTableIndex can move it ahead; both rely on
 * the checks addStep made.
 */
#include "io/IOPI/CStepperRampSingleStep.h"

#include <limits>

#include "io/IOPI/TraceChannel.h"

namespace IOPI {

// A full step is a quarter of the table. With 32 entries and divisor 8 a step moves 8 / 8 = 1
// position; with 8 entries and divisor 4 the integer division 2 / 4 gives 0, so that pair counts
// as unplayable as well.
std::int32_t phaseAdvance(std::size_t tableSize, std::uint16_t stepDivisor)
{
    std::int32_t positions = 0;
    switch (tableSize) {
    case 8: positions = 2; break;
    case 16: positions = 4; break;
    case 32: positions = 8; break;
    default: return 0;
    }
    switch (stepDivisor) {
    case 1: return positions;
    case 2: return positions / 2;
    case 4: return positions / 4;
    case 8: return positions / 8;
    default: return 0;
    }
}

CStepperRampSingleStep::CStepperRampSingleStep() = default;

void CStepperRampSingleStep::reset()
{
    // The old entries may stay in the array, since m_entryCount decides which of them count.
    m_tables.fill(nullptr);
    m_tableIndex = 0;
    m_pendingItemIndex = -1;
    m_blockStart = 0;
    m_blockRepeatCount = 0;
    m_stepDivisor = 0;
    m_forward = true;
    m_cursor = -1;
    m_entryCount = 0;
    m_leadDelayUs = 0;
    m_refusal = nullptr;
}

void CStepperRampSingleStep::refuse(const char* reason)
{
    // The first reason is kept. The callbacks cannot stop the strategy, so further refusals may
    // follow from the same run.
    if (m_refusal == nullptr) m_refusal = reason;
}

bool CStepperRampSingleStep::start(const CStepperRampStrategyRef& strategy, std::int32_t steps, std::int32_t timeUs)
{
    reset();
    // Entries hold pointers into tables that belong to the strategies, so the strategy has to
    // outlive playback.
    m_strategy = strategy;
    if (strategy.isNull()) return false;
    m_forward = steps >= 0;
    // The magnitude wraps as a 32-bit count (the most negative count stays negative and is not used up).
    std::int32_t remaining = steps >= 0 ? steps : static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(steps));
    strategy->runRamp(remaining, timeUs, this);
    if (m_refusal != nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Motion of ", steps,
                  " steps refused by the step recorder: ", m_refusal);
        // With no entries left, getNextStep returns false at once and nothing of a refused motion
        // is played.
        m_entryCount = 0;
        return false;
    }
    // Steps left over also give false, but here the recorded entries remain.
    return remaining == 0;
}

void CStepperRampSingleStep::onBlockStart(std::int32_t repeatCount)
{
    m_blockRepeatCount = repeatCount;
    m_blockStart = m_entryCount;
}

void CStepperRampSingleStep::onBlockEnd()
{
    const std::int32_t end = m_entryCount;
    const std::int32_t length = end - m_blockStart;
    if (m_blockRepeatCount > 1 && length > 0) {
        // The first pass is already recorded, so repeatCount - 1 copies must fit. A block of 100
        // steps from entry 50, repeated 3 times, ends at 150 and needs 200 more of the 3850 free.
        // The product is formed in 64 bits because a large repeat count could overflow 32.
        if (static_cast<std::int64_t>(length) * (m_blockRepeatCount - 1) > kMaxEntries - end) {
            refuse("more than 4000 steps");
        } else {
            for (std::int32_t pass = 1; pass < m_blockRepeatCount; ++pass) {
                for (std::int32_t i = m_blockStart; i < end; ++i) m_entries[std::size_t(m_entryCount++)] = m_entries[std::size_t(i)];
            }
        }
    }
    m_blockStart = 0;
    m_blockRepeatCount = 0;
}

void CStepperRampSingleStep::addDelay(std::int32_t delayUs)
{
    if (delayUs <= 0) return;
    // The sum is tested by subtraction before adding, so it stops at the largest 32-bit value
    // instead of overflowing.
    if (m_entryCount == 0) {
        // A wait before the first step (a strategy that starts late) is kept apart.
        m_leadDelayUs = delayUs > std::numeric_limits<std::int32_t>::max() - m_leadDelayUs
                            ? std::numeric_limits<std::int32_t>::max()
                            : m_leadDelayUs + delayUs;
        return;
    }
    // Delays add up in the 16-bit step time of the last step; they stop at its largest value.
    std::uint16_t& stepTime = m_entries[std::size_t(m_entryCount - 1)].stepTimeUs;
    // Summed in 64 bits and then capped: 60000 plus a delay of 10000 is stored as 65535.
    const std::int64_t sum = std::int64_t(stepTime) + delayUs;
    stepTime = std::uint16_t(sum > std::numeric_limits<std::uint16_t>::max() ? std::numeric_limits<std::uint16_t>::max() : sum);
}

void CStepperRampSingleStep::invertDirection()
{
    m_forward = !m_forward;
}

void CStepperRampSingleStep::setCurrentTable(const Table& table, std::uint16_t tableIndex, IStepperRampStrategy*)
{
    if (tableIndex >= kMaxTables) {
        refuse("a table index of 20 or more");
        return;
    }
    // Setting an index again affects later steps only, as recorded entries carry their own table
    // pointer.
    m_tables[tableIndex] = &table;
}

void CStepperRampSingleStep::addStep(std::uint16_t stepTimeUs)
{
    if (m_entryCount >= kMaxEntries) {
        refuse("more than 4000 steps");
        return;
    }
    // useCurrentTable stores an index even when it refuses it, so the bound is tested again before
    // the array is read.
    const Table* table = m_tableIndex < kMaxTables ? m_tables[m_tableIndex] : nullptr;
    if (table == nullptr) {
        refuse("a step without a current table");
        return;
    }
    if (m_stepDivisor == 0) {
        refuse("a step without a step divisor");
        return;
    }
    // A result other than 0 also proves that the table has 8, 16 or 32 entries, which the modulo
    // and the table access in getNextStep depend on.
    if (phaseAdvance(table->size(), m_stepDivisor) == 0) {
        refuse("a current table size or step divisor that cannot be played");
        return;
    }
    if (m_pendingItemIndex >= std::int32_t(table->size())) {
        refuse("an item index beyond the current table");
        return;
    }
    m_entries[std::size_t(m_entryCount++)] =
        CStepEntry{table, m_forward, m_stepDivisor, std::int16_t(m_pendingItemIndex), stepTimeUs};
    // An item index holds for one step; the following ones advance from there by their divisor.
    m_pendingItemIndex = -1;
}

void CStepperRampSingleStep::useCurrentTable(std::uint16_t tableIndex)
{
    if (tableIndex >= kMaxTables) refuse("a table index of 20 or more");
    m_tableIndex = tableIndex;
}

void CStepperRampSingleStep::useCurrentTableItemIndex(const std::uint32_t& itemIndex)
{
    // The entry stores the index in 16 bits. Whether it fits the table is tested in addStep,
    // because the table may still be selected after this call.
    if (itemIndex > std::uint32_t(std::numeric_limits<std::int16_t>::max())) {
        refuse("an item index beyond the current table");
        return;
    }
    m_pendingItemIndex = std::int32_t(itemIndex);
}

void CStepperRampSingleStep::useStepDivisor(std::uint16_t divisor)
{
    m_stepDivisor = divisor;
}

bool CStepperRampSingleStep::getNextStep(std::int32_t& phase, std::int32_t& tableValue, std::uint16_t& stepTimeUs)
{
    // Past the end the phase, step time and cursor are left alone, and the value comes from the
    // table selected last. The double modulo brings a negative phase into range: -3 in a table of
    // 32 reads entry 29.
    if (m_cursor >= m_entryCount - 1) {
        const Table* table = m_tableIndex < kMaxTables ? m_tables[m_tableIndex] : nullptr;
        tableValue = 0;
        if (table != nullptr && !table->empty()) {
            const std::int32_t size = std::int32_t(table->size());
            tableValue = (*table)[std::size_t(((phase % size) + size) % size)];
        }
        return false;
    }
    const CStepEntry& entry = m_entries[std::size_t(++m_cursor)];
    const std::int32_t size = std::int32_t(entry.table->size());
    if (entry.itemIndex >= 0) {
        phase = entry.itemIndex;
    } else {
        const std::int32_t advance = phaseAdvance(entry.table->size(), entry.stepDivisor);
        // Wraps both ways: in a table of 8, phase 1 going backwards by 2 gives -1, and so 7.
        phase = ((phase + (entry.forward ? advance : -advance)) % size + size) % size;
    }
    tableValue = (*entry.table)[std::size_t(phase)];
    stepTimeUs = entry.stepTimeUs;
    return true;
}

void CStepperRampSingleStep::adjustTableIndex()
{
    if (m_cursor < 0) return;
    const std::uint16_t current = m_entries[std::size_t(m_cursor)].stepTimeUs;
    // The search runs from the end and stops at the cursor's own entry at the latest, so the
    // cursor cannot move back. With times 100, 80, 60, 60, 80, 100 and the cursor on the first 80,
    // it moves to the second 80 and the next step takes 100.
    for (std::int32_t i = m_entryCount - 1; i >= 0; --i) {
        if (m_entries[std::size_t(i)].stepTimeUs <= current) {
            m_cursor = i;
            return;
        }
    }
}

}  // namespace IOPI
