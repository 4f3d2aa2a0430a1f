/*
 * Turns script words into end conditions, decides from two samples whether one fires, and gives
 * steppers defaults that refuse every motion without calling back.
 */
#include "io/IOPI/IStepper.h"

#include "framework/TCSI/Assertion.h"

namespace IOPI {

std::int32_t endConditionOfWord(const std::string& word)
{
    if (word == "PositiveEdge") return kEndConditionPositiveEdge;
    if (word == "NegativeEdge") return kEndConditionNegativeEdge;
    if (word == "BothEdges") return kEndConditionBothEdges;
    // The comparison is exact, so a word in other capitals, such as "bothedges", silently gives no
    // condition too.
    return kEndConditionNone;
}

bool endConditionFires(std::int32_t kind, std::int32_t previous, std::int32_t sample)
{
    switch (kind) {
    case kEndConditionPositiveEdge: return previous == 0 && sample != 0;
    case kEndConditionNegativeEdge: return previous != 0 && sample == 0;
    // Samples count only as zero or not zero: 0 to 5 fires, 5 to 7 does not.
    case kEndConditionBothEdges: return (previous == 0) != (sample == 0);
    default: return false;
    }
}

IStepper::IStepperMotionDoneCB::~IStepperMotionDoneCB() = default;

bool IStepper::doExecuteMotion(std::int32_t, IDigitalInput*, IStepperMotionDoneCB*)
{
    return false;
}

bool IStepper::doExecuteMotion(IInterruptCB*)
{
    return false;
}

bool IStepper::doPrepareMotion(std::int32_t, std::int32_t)
{
    return false;
}

void IStepper::setMotionStrategy(CStepperRampStrategyRef) {}

void IStepper::setEndCondition(std::int32_t endConditionKind, IDigitalInput*)
{
    // Clearing is accepted since nothing is stored here; any other kind fails the check rather
    // than being silently ignored.
    QEL_ASSERT(endConditionKind == kEndConditionNone);
}

IStepper* IStepper::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IStepper*>(point);
}

IExtendedStepper* IExtendedStepper::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IExtendedStepper*>(point);
}

}  // namespace IOPI
