// What a pattern snapshot reads of its combination: the selected pattern index, the current
// segment, repetition and stitch, whether all patterns are selected, whether the position
// stands before the first pattern, and the number of patterns.
#pragma once

#include <cstdint>

namespace UICSew {

class ISewCombinationPosition {
public:
    virtual ~ISewCombinationPosition() = default;
    virtual std::int32_t getSelectedPatternIndex() const = 0;
    virtual std::int32_t getCurrentElement() const = 0;
    virtual std::int32_t getCurrentRepetition() const = 0;
    virtual std::int32_t getCurrentStitch() const = 0;
    virtual bool isAllPatternsSelected() const = 0;
    virtual bool isPositionBeforeFirstPattern() const = 0;
    virtual std::int32_t getPatternCount() const = 0;
};

}  // namespace UICSew

namespace UICSew {

// A position set by its owner, for a pattern shown on its own (the developer screen, tests).
class CSewPositionRecord : public ISewCombinationPosition {
public:
    std::int32_t getSelectedPatternIndex() const override { return selectedPatternIndex; }
    std::int32_t getCurrentElement() const override { return currentElement; }
    std::int32_t getCurrentRepetition() const override { return currentRepetition; }
    std::int32_t getCurrentStitch() const override { return currentStitch; }
    bool isAllPatternsSelected() const override { return allPatternsSelected; }
    bool isPositionBeforeFirstPattern() const override { return positionBeforeFirst; }
    std::int32_t getPatternCount() const override { return patternCount; }

    std::int32_t selectedPatternIndex = 0;
    std::int32_t currentElement = 0;
    std::int32_t currentRepetition = 0;
    std::int32_t currentStitch = 1;
    bool allPatternsSelected = false;
    bool positionBeforeFirst = false;
    std::int32_t patternCount = 1;
};

}  // namespace UICSew
