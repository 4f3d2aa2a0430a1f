// Stepper points (names beginning with "st"): a motor that plays motions of quarter steps.
// The motion operations are added with the stepper interface; this is the point kind and its
// casts, which the I/O-point manager needs.
#pragma once

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class IStepper : public INumericIOPoint {
public:
    static IStepper* fromIOPoint(IIOPoint* point);
};

class IExtendedStepper : public IStepper {
public:
    static IExtendedStepper* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
