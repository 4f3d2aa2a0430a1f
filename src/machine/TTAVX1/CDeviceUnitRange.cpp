/*
 * Gives the step bounds in force and clamps steps to them. getMax and getMin both go through
 * effective, which weighs the configured bound against the calibrated parameter and may send a
 * correction, so merely reading a bound can change and save parameters.
 */
#include "machine/TTAVX1/CDeviceUnitRange.h"
#include "machine/TTAVX1/ITension2StepperPosition.h"

#include <algorithm>

#include "machine/TTAVX1/Parameters.h"
#include "parameters/PARI/CParameter.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

void CDeviceUnitRange::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Min", m_min);
    SERI::stream(context, "Max", m_max);
}

std::int32_t CDeviceUnitRange::effective(std::int32_t parameterId, std::int32_t configured, bool isMax,
                                         std::int32_t& lastSeen)
{
    const auto calibrated = lastLong(parameterId);
    if (lastBool(ParamId::DeviceUnitRangeCalibrationDone).value_or(false) && calibrated) {
        const std::int32_t r = *calibrated;
        std::int32_t result = r;
        // With a configured maximum of 1000, a calibrated 800 is used as it is, while 1200 gives
        // 1000 and writes 1000 back to the parameter.
        if (isMax ? configured < r : r < configured) {
            result = configured;
            if (r != lastSeen) {
                PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::sendLong(parameterId, configured);
                PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send();
            }
        }
        lastSeen = r;
        return result;
    }
    return configured;
}

std::int32_t CDeviceUnitRange::getMax()
{
    return effective(ParamId::DeviceUnitRangeMax, m_max, true, m_lastMaxParameter);
}

std::int32_t CDeviceUnitRange::getMin()
{
    return effective(ParamId::DeviceUnitRangeMin, m_min, false, m_lastMinParameter);
}

std::int32_t CDeviceUnitRange::getWidth() const
{
    // The difference is formed in 64 bits, as two bounds far apart would overflow 32 bits.
    return ITension2StepperPosition::saturate(std::int64_t(m_max) - m_min);
}

bool CDeviceUnitRange::clamp(std::int32_t& steps)
{
    const std::int32_t max = getMax();
    const std::int32_t min = getMin();
    bool kept = true;
    if (steps > max) {
        steps = max;
        kept = false;
    }
    // The minimum is applied last, so it wins if the two bounds cross.
    if (steps < min) {
        steps = min;
        kept = false;
    }
    return kept;
}

}  // namespace TTAVX1
