// The shared shape of the stepper-axis interface packages (NPXI, FFXI, FFYI, UFYI, TTAI, PFPI):
// positions in steps are signed 32-bit, in millimetres float; the axis driver reports its state
// in one state message class, whose last message the class keeps.
//
// A state message class derives from TAxisState and names its current position for the kit:
//
//     class CMsgNPXStateChanged : public AXIS::TAxisState<CMsgNPXStateChanged> {
//         QEL_MESSAGE(CMsgNPXStateChanged);
//         const AXIS::Steps& position() const { return m_positionSteps; }
//         ...
//     };
//     QEL_DEFINE_MESSAGE(CMsgNPXStateChanged);  // in the source, as for every message class
//
// A class whose state also maps steps to millimetres holds a CStepMapping and derives from
// TMappedAxisState instead, which adds the class-wide conversions over the last state.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/MessageCaches.h"
#include "messaging/MSGI/MessageClass.h"
#include "parameters/PARI/CNullableValue.h"
#include "serialisation/SERI/Serialize.h"

namespace AXIS {

using Steps = PARI::CNullableValue<std::int32_t>;
using Millimetres = PARI::CNullableValue<float>;

// The travel range in steps and in millimetres (either end may be the larger) and the origin
// where both scales meet. A span of 0 maps nothing: the conversions then fail.
struct CStepMapping {
    std::int32_t minSteps = 0;
    std::int32_t maxSteps = 0;
    float minMm = 0.0F;
    float maxMm = 0.0F;
    std::int32_t mappingStepOrg = 0;
    float mappingMmOrg = 0.0F;

    // Rounded half away from zero; false for a span of 0 or a result beyond 32 bits.
    bool toSteps(float mm, std::int32_t& steps) const;
    // False for a span of 0.
    bool toMm(std::int32_t steps, float& mm) const;
    // Between the two ends, both included.
    bool isInRange(std::int32_t steps) const;

    // The six fields under the names given, in this order: min and max steps, min and max
    // millimetres, the step and the millimetre origin.
    struct CNames {
        const char* minSteps;
        const char* maxSteps;
        const char* minMm;
        const char* maxMm;
        const char* mappingStepOrg;
        const char* mappingMmOrg;
    };
    void serialize(SERI::ISerContext& c, const CNames& names);
};

// A truncated toward zero to 32 bits; false for a value that is not a number or beyond 32 bits.
bool truncateToSteps(double value, std::int32_t& steps);

// The base of a state message class: it keeps its last message (getLastMessage).
template <class T>
using TAxisState = MSGI::TLastKeptMessage<T>;

// A state that maps steps to millimetres; T gives its CStepMapping through mapping().
template <class T>
class TMappedAxisState : public TAxisState<T> {
public:
    // Null without a state, or when its mapping cannot convert.
    static Steps convertMmToSteps(float mm)
    {
        const MMU::CRcPtrConst<T> last = T::getLastMessage();
        std::int32_t steps = 0;
        if (last.isNull() || !last->mapping().toSteps(mm, steps)) return Steps();
        return Steps(steps);
    }
    static Millimetres convertStepsToMm(std::int32_t steps)
    {
        const MMU::CRcPtrConst<T> last = T::getLastMessage();
        float mm = 0.0F;
        if (last.isNull() || !last->mapping().toMm(steps, mm)) return Millimetres();
        return Millimetres(mm);
    }
};

}  // namespace AXIS
