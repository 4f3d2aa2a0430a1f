// The consumer that records a motion as a step table and plays it back one step at a time
// (the emulated stepper uses it for motions with an end condition). Every recorded step keeps
// the current table, direction, step divisor and item index in force when it was added;
// blocks are copied out to their repeat count. Playback moves the phase through the step's
// current table and can jump into the deceleration at the speed of the step just played.
//
// The table and the current-table pointers are fixed arrays inside the recorder, so recording
// and playing allocate nothing. A motion the recorder cannot hold or play (more than
// kMaxEntries steps, a table index of kMaxTables or more, a step without a table or divisor, a
// table size or divisor that playback does not know) is refused by start, with an Error line on
// "IOPI", before anything is written past the arrays. Delays add to the time of the step before
// them (up to the largest 16-bit time); a wait before the first step is kept apart.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "io/IOPI/IStepperRampStrategy.h"

namespace IOPI {

class CStepperRampSingleStep : public IStepperRampStrategy::IStepperRampCB {
public:
    static constexpr std::int32_t kMaxEntries = 4000;
    static constexpr std::int32_t kMaxTables = 20;

    using Table = std::vector<std::int32_t>;

    struct CStepEntry {
        const Table* table = nullptr;
        bool forward = true;
        std::uint16_t stepDivisor = 0;
        std::int16_t itemIndex = -1;
        std::uint16_t stepTimeUs = 0;
    };

    CStepperRampSingleStep();

    // Resets the recorder, keeps the strategy and records its motion of |steps| steps (forward
    // when steps >= 0). True exactly when the strategy used up every step and the recorder
    // could take the whole motion; an empty reference gives false.
    bool start(const CStepperRampStrategyRef& strategy, std::int32_t steps, std::int32_t timeUs);
    // The next recorded step: moves the phase, gives the table value at the new phase and the
    // step time. After the last step: the value at the present phase and false.
    bool getNextStep(std::int32_t& phase, std::int32_t& tableValue, std::uint16_t& stepTimeUs);
    // Moves the cursor to the last recorded step whose time is not longer than the step under
    // it (the matching point of the deceleration); playback goes on after it.
    void adjustTableIndex();

    std::int32_t getEntryCount() const { return m_entryCount; }
    const CStepEntry& getEntry(std::int32_t index) const { return m_entries[static_cast<std::size_t>(index)]; }
    std::int32_t getCursor() const { return m_cursor; }
    // The wait before the first step.
    std::int32_t getLeadDelayUs() const { return m_leadDelayUs; }

    void onBlockEnd() override;
    void addDelay(std::int32_t delayUs) override;
    void invertDirection() override;
    void onBlockStart(std::int32_t repeatCount) override;
    void setCurrentTable(const Table& table, std::uint16_t tableIndex, IStepperRampStrategy* source) override;
    void addStep(std::uint16_t stepTimeUs) override;
    void useCurrentTable(std::uint16_t tableIndex) override;
    void useCurrentTableItemIndex(const std::uint32_t& itemIndex) override;
    void useStepDivisor(std::uint16_t divisor) override;

private:
    void reset();
    // Marks the motion as refused, with the reason traced once.
    void refuse(const char* reason);

    std::uint16_t m_tableIndex = 0;
    std::int32_t m_pendingItemIndex = -1;
    std::int32_t m_blockStart = 0;
    std::int32_t m_blockRepeatCount = 0;
    std::uint16_t m_stepDivisor = 0;
    bool m_forward = true;
    std::int32_t m_cursor = -1;
    std::array<const Table*, kMaxTables> m_tables{};
    std::int32_t m_entryCount = 0;
    std::array<CStepEntry, kMaxEntries> m_entries{};
    std::int32_t m_leadDelayUs = 0;
    CStepperRampStrategyRef m_strategy;
    const char* m_refusal = nullptr;
};

// The table positions one step of a divisor advances in a table of a size; 0 when playback
// does not know the pair.
std::int32_t phaseAdvance(std::size_t tableSize, std::uint16_t stepDivisor);

}  // namespace IOPI
