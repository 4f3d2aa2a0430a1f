// Keeps the two curves of the tension mapping up to date that the service screens draw: the
// steps of the tensions 0.0 to 10.0 in quarters (41 points) with the service offsets
// (TR_TTA_SERVICE, 628) and without them (TR_TTA_FACTORY, 627), each kept within the unit
// range. They are recomputed half a second after the first change of a calibration
// parameter; further changes within that time are taken along.
#pragma once

#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace TTAVX1 {

class CDeviceUnitRange;
class ITension2StepperPosition;

class CTraceTension : public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                      public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                      public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::uint32_t kDelayMs = 500;
    static constexpr int kPoints = 41;

    // On the handler's thread; neither is owned (the mapping may be null: every point is 0).
    CTraceTension(ITension2StepperPosition* mapping, CDeviceUnitRange& range);

    void receive(const PARI::CMsgPARParameterChanged& changed) override;
    void receive(const MSGI::CMsgTimer& tick) override;

    bool isArmed() const { return m_armed; }
    // Computes and publishes both curves now.
    void publishCurves();

private:
    ITension2StepperPosition* m_mapping;
    CDeviceUnitRange& m_range;
    bool m_armed = false;
};

}  // namespace TTAVX1
