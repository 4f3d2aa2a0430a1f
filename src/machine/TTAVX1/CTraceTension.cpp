/*
 * Recomputes and publishes the service and factory curves after calibration parameters change. The
 * constructor subscribes to the parameters that matter, the first change starts a one-shot timer,
 * and its tick calls publishCurves. The armed flag ties the two receivers together, so a burst of
 * changes leads to one computation.
 */
#include "machine/TTAVX1/CTraceTension.h"

#include <vector>

#include "machine/TTAVX1/CDeviceUnitRange.h"
#include "machine/TTAVX1/ITension2StepperPosition.h"
#include "machine/TTAVX1/Parameters.h"
#include "parameters/PARI/CParameter.h"

namespace TTAVX1 {

CTraceTension::CTraceTension(ITension2StepperPosition* mapping, CDeviceUnitRange& range)
    : m_mapping(mapping), m_range(range)
{
    for (const std::int32_t id : {ParamId::DeviceUnitRangeMin, ParamId::DeviceUnitRangeMax, ParamId::HigherTensionSteps,
                                  ParamId::HigherTensionStepsOffset, ParamId::HighestTensionSteps,
                                  ParamId::HighestTensionStepsOffset, ParamId::LowerTensionSteps,
                                  ParamId::LowerTensionStepsOffset}) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
}

void CTraceTension::receive(const PARI::CMsgPARParameterChanged&)
{
    if (m_armed) return;
    m_armed = true;
    startOnce(kDelayMs);
}

void CTraceTension::receive(const MSGI::CMsgTimer&)
{
    // Disarmed before publishing, so a change received from here on starts a new delay.
    m_armed = false;
    publishCurves();
}

void CTraceTension::publishCurves()
{
    std::vector<double> service;
    std::vector<double> factory;
    const bool prepared = m_mapping != nullptr && m_mapping->prepare();
    // A quarter is exact in binary, so the sum reaches 10.0 without rounding and the loop gives 10
    // / 0.25 + 1 = 41 points.
    for (double t = 0.0; t <= 10.0; t += 0.25) {
        std::int32_t steps = 0;
        // A failed conversion counts as 0 steps and still passes through the range, so both curves
        // keep their full length.
        if (!prepared || !m_mapping->getSteps(t, steps)) steps = 0;
        m_range.clamp(steps);
        service.push_back(steps);
        steps = 0;
        if (!prepared || !m_mapping->getStepsWithoutOffset(t, steps)) steps = 0;
        m_range.clamp(steps);
        factory.push_back(steps);
    }
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(ParamId::ServiceCurve, new PARI::CVariant(service))));
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(ParamId::FactoryCurve, new PARI::CVariant(factory))));
}

}  // namespace TTAVX1
