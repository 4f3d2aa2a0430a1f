// The evaluation of a sequence of four needle positions (thousandths of a millimetre) that
// the dynamic tension offers to itself and to the stitch snapshot pre-check.
#pragma once

#include <cstdint>

namespace TTAVX1 {

class IDynamicPattern {
public:
    virtual ~IDynamicPattern() = default;
    // The number of the recognised arrangement, or 0. offset comes in as the previous offset
    // and goes out as the new one; minTimeUs is the stepper time for the change.
    virtual std::int32_t evaluate(std::int32_t& minTimeUs, double& offset, std::int32_t last, std::int32_t actual,
                                  std::int32_t next, std::int32_t old) = 0;
    // The minimum time of the adjustment window from now on, also as its reference.
    virtual void setMinWindowTime(std::int32_t timeUs) = 0;
};

}  // namespace TTAVX1
