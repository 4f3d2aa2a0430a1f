// Stepper points (names beginning with "st"): a motor that plays motions of quarter steps
// (4 per full step, 16 per electrical cycle; positive is forward). A motion is prepared with
// a signed step count and a time budget in microseconds, then executed: the stepper's ramp
// strategy decides the time of every step, and the stepper plays them. Completion may be
// reported inside the execute call, on the caller's thread: callbacks only queue an event.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "io/IOPI/IIOPoint.h"
#include "io/IOPI/IStepperRampStrategy.h"

namespace IOPI {

class IDigitalInput;
class IInterruptCB;

// The end conditions of a motion on a digital input, by the change between two samples.
enum EndCondition : std::int32_t {
    kEndConditionNone = 0,
    kEndConditionPositiveEdge = 1,  // 0 before, not 0 now
    kEndConditionNegativeEdge = 2,  // not 0 before, 0 now
    kEndConditionBothEdges = 3,     // one of them 0, the other not
};

// The kind for a script word ("PositiveEdge", "NegativeEdge", "BothEdges"); none for any
// other word.
std::int32_t endConditionOfWord(const std::string& word);
// Whether the condition of that kind fires between the previous and the new sample.
bool endConditionFires(std::int32_t kind, std::int32_t previous, std::int32_t sample);

class IStepper : public INumericIOPoint {
public:
    class IStepperMotionDoneCB {
    public:
        virtual ~IStepperMotionDoneCB();
        // played: the motion was played; stepsAfterCondition leads from the end position back
        // to where the end condition fired (-1 per step forward, +1 backward; 0: it never fired).
        virtual void onMotionDone(bool played, std::int32_t stepsAfterCondition) = 0;
    };

    // Executes the prepared motion, watching the input for the end condition. False: not played.
    virtual bool doExecuteMotion(std::int32_t endConditionKind, IDigitalInput* input, IStepperMotionDoneCB* done);
    // Executes the prepared motion; the callback's onInterrupt reports its end.
    virtual bool doExecuteMotion(IInterruptCB* callback);
    // Prepares the next motion; false when it cannot be prepared.
    virtual bool doPrepareMotion(std::int32_t quarterSteps, std::int32_t timeBudgetUs);
    // The strategy of every following motion; the stepper holds it while it keeps the reference.
    virtual void setMotionStrategy(CStepperRampStrategyRef strategy);
    // Sets, or clears with kind 0 and no input, the condition the stepper watches on its own.
    virtual void setEndCondition(std::int32_t endConditionKind, IDigitalInput* input);

    static IStepper* fromIOPoint(IIOPoint* point);
};

// A list of step times in microseconds, owned.
class CStepTimeList {
public:
    using List = std::list<std::uint32_t>;

    // Takes the list (owned from now on), or makes an empty one.
    explicit CStepTimeList(List* list = nullptr) : m_list(list != nullptr ? list : new List) {}
    ~CStepTimeList() { delete m_list; }
    CStepTimeList(const CStepTimeList&) = delete;
    CStepTimeList& operator=(const CStepTimeList&) = delete;

    List::const_iterator begin() const { return m_list->begin(); }
    List::const_iterator end() const { return m_list->end(); }
    void append(std::uint32_t stepTimeUs) { m_list->push_back(stepTimeUs); }
    std::size_t size() const { return m_list->size(); }

private:
    List* m_list;
};

// A motion as ramp-up, constant step time and ramp-down.
class CStepperMotionProfile {
public:
    // Takes both lists (owned from now on).
    CStepperMotionProfile(CStepTimeList::List* rampDown, CStepTimeList::List* rampUp, std::uint32_t constantStepUs)
        : m_constantStepUs(constantStepUs), m_rampUp(new CStepTimeList(rampUp)), m_rampDown(new CStepTimeList(rampDown))
    {
    }
    ~CStepperMotionProfile()
    {
        delete m_rampUp;
        delete m_rampDown;
    }
    CStepperMotionProfile(const CStepperMotionProfile&) = delete;
    CStepperMotionProfile& operator=(const CStepperMotionProfile&) = delete;

    std::uint32_t getConstantStepUs() const { return m_constantStepUs; }
    const CStepTimeList& getRampUp() const { return *m_rampUp; }
    const CStepTimeList& getRampDown() const { return *m_rampDown; }

private:
    std::uint32_t m_constantStepUs;
    CStepTimeList* m_rampUp;
    CStepTimeList* m_rampDown;
};

class IExtendedStepper : public IStepper {
public:
    // The step modes of doExecuteStepList.
    enum StepMode : std::int32_t { kFullStep = 0, kHalfStep = 1, kQuarterStep = 2 };

    // Plays the list repeatCount times, each entry one step of the mode in the direction; with
    // setPhase the phase (0..15) is set first; then calls the callback (when given).
    virtual void doExecuteStepList(IInterruptCB* callback, const CStepTimeList& stepTimes, std::int32_t stepMode,
                                   bool reserved1, bool forward, std::uint32_t repeatCount, bool setPhase,
                                   std::int32_t phase, bool reserved2, std::int32_t reserved3) = 0;

    static IExtendedStepper* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
