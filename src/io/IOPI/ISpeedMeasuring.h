// A speed input ("IO_SpeedMeasuring"). A point may name another point that measures for it
// (getDelegate); the cast then answers that one.
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class ISpeedMeasuring : public IIOPoint {
public:
    virtual bool getSpeed(std::int32_t& speed, bool& flag) = 0;
    // Three operations that nothing calls; only their place is fixed.
    virtual bool reserved1() = 0;
    virtual bool reserved2() = 0;
    virtual bool reserved3() = 0;
    // The point that measures for this one; null by default.
    virtual ISpeedMeasuring* getDelegate();

    // The point's delegate when it names one, else the point itself; null for a null point or
    // one of another kind.
    static ISpeedMeasuring* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
