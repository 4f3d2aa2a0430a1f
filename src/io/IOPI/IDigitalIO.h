// Digital points: an input whose value a package reads and on whose changes it can be called
// back, and an output that a package sets. Names begin with "di" and "do".
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class IInterruptCB;

class IDigitalInput : public virtual INumericIOPoint {
public:
    virtual bool getValue(std::int32_t& value) = 0;
    // The callback called after every change of the value (null: none).
    virtual bool setInterruptCB(IInterruptCB* callback) = 0;
    // Removes the callback set before; afterwards the input calls nothing. Every digital input
    // overrides it: this body is a failed check.
    virtual void removeInterruptCB(IInterruptCB* callback);

    static IDigitalInput* fromIOPoint(IIOPoint* point);
};

class IDigitalOutput : public virtual INumericIOPoint {
public:
    virtual bool setValue(std::uint32_t value) = 0;

    static IDigitalOutput* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
