/*
 * Enters the ramp strategy classes in the global serialisation factory, each under its kClassName
 * with its static creator. The template arguments of the one registerAll call are the whole list,
 * so a new strategy class is added there.
 */
#include "io/IOPI/RampStrategyClass.h"

#include "io/IOPI/CStepperRampComposites.h"
#include "io/IOPI/CStepperRampGenerators.h"
#include "io/IOPI/CStepperRampSettings.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "serialisation/SERI/CGlobalFactory.h"

#include <mutex>

namespace IOPI {

namespace {

// The fold over the comma makes one registerCreator call per class, in list order.
template <class... Classes>
void registerAll()
{
    SERI::CGlobalFactory& factory = SERI::CGlobalFactory::getInstance();
    (factory.registerCreator(Classes::kClassName, &Classes::creator), ...);
}

}  // namespace

void registerRampStrategyClasses()
{
    // Concurrent callers wait here until the first registration has finished; if that one throws,
    // the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, registerAll<CStepperRampStrategyRoot, CStepperRampStrategyProxy,
                // generators
                CStepperRampStrategySimpleRamp, CStepperRampStrategySimpleRampInvertedDirection,
                CStepperRampStrategyDynamicSymetric, CStepperRampStrategyCalculatedRamp, CStepperRampStrategyDelay,
                // composites
                CStepperRampStrategyRepeatableRamp, CStepperRampStrategyAsLateAsPossible,
                CStepperRampStrategyBestSpeed, CStepperRampStrategyStepRange,
                // settings
                CStepperRampStrategySetCurrentTable, CStepperRampStrategySetCalculatedCurrentTable,
                CStepperRampStrategySetCurrentTableKZ2, CStepperRampStrategySetPatternTableDral,
                CStepperRampStrategyUseCurrentTable, CStepperRampStrategyUseCurrentTableItemIndex,
                CStepperRampStrategyUseStepDivisor>);
}

}  // namespace IOPI
