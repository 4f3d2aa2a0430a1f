// Pulses the main-motor brake "doMainMotorBrake" in cycles of ten 10 ms steps at a duty given
// in percent, and tells the brake observer every step the brake was on. Each phase lasts one
// step more than its count, so a duty below 100 % gives a cycle of 12 steps (duty 50: 6 on,
// 6 off); a duty of 100 % or more keeps the brake on with no timer and no observer calls.
// Without a brake output the statechart runs the same and writes nothing.
#pragma once

#include <cstdint>

#include "framework/OXF/OMTableReactive.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace IOPI {
class IDigitalOutput;
}

namespace UMS {

class CBrakeObserver;

class CBrakePWM : public OXF::OMTableReactive<CBrakePWM>, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    enum State { kRoot, kNotBraking, kBraking, kBrakeOn, kBrakeOff };
    enum Event : std::int16_t { toStartBrake = 31000, toStopBrake = 31001, toTimer = 31002 };
    static constexpr std::int32_t kCycle = 10;
    static constexpr std::uint32_t kStepMs = 10;

    explicit CBrakePWM(OXF::OMThread* thread);
    ~CBrakePWM() override;

    void setBrakeOutput(IOPI::IDigitalOutput* output) { m_output = output; }
    void setBrakeObserver(CBrakeObserver* observer) { m_observer = observer; }
    // Duty in percent; takes effect at the next phase when braking already.
    void startBrake(std::int32_t duty);
    void stopBrake();

    void receive(const MSGI::CMsgTimer& tick) override;

private:
    struct CChart;

    // One step of the phase; true when the phase ends (the on phase's steps are told).
    bool countTick(bool notify);
    bool countOnTick() { return countTick(true); }
    bool countOffTick() { return countTick(false); }
    void writeBrake(std::uint32_t value);
    // The statechart's actions.
    void startCycle();
    void stopCycle();
    void switchOn();
    void switchOff();
    void countOffSteps();

    std::int32_t m_onSteps = 0;
    std::int32_t m_phaseCounter = 0;
    IOPI::IDigitalOutput* m_output = nullptr;
    CBrakeObserver* m_observer = nullptr;
};

}  // namespace UMS
