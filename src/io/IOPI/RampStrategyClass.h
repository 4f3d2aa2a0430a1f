// The shape of a concrete ramp strategy class: its class name (the stored type name) and its
// creator for the global serialisation factory, in one line of the class body.
//
//     class CStepperRampStrategyDelay : public IStepperRampStrategy {
//         QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyDelay)
//         ...
//     };
#pragma once

#include "serialisation/SERI/IComplexType.h"

#define QEL_RAMP_STRATEGY_CLASS(ClassName)                                     \
public:                                                                        \
    static constexpr const char* kClassName = #ClassName;                      \
    const char* getClassName() const override { return kClassName; }           \
    static ::SERI::IComplexType* creator() { return new ClassName; }

namespace IOPI {

// Registers every ramp strategy class with the global serialisation factory (once; later
// calls do nothing).
void registerRampStrategyClasses();

}  // namespace IOPI
