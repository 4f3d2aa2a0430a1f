// Analogue points: an input that a package reads and an output that it sets. Names begin with
// "ai" and "ao".
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class IAnalogInput : public virtual INumericIOPoint {
public:
    // Callers pass 1 or 3 as mode.
    virtual bool getValue(std::int32_t& value, std::int32_t mode) = 0;

    static IAnalogInput* fromIOPoint(IIOPoint* point);
};

class IAnalogOutput : public virtual INumericIOPoint {
public:
    virtual bool setValue(std::uint32_t value) = 0;

    static IAnalogOutput* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
