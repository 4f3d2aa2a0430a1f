// Moves the drive's reference speed in equal steps every 20 ms: the first step is written at
// once, the others by the timer, each through CDrive::setReferenceSpeed. Ramps start at
// 100 rpm at least; between two speeds below 100 the target is written at once. A start while
// ramping takes effect at the next step.
#pragma once

#include <cstdint>

#include "framework/OXF/OMTableReactive.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace UMS {

class CDrive;

class CSpeedRamp : public OXF::OMTableReactive<CSpeedRamp>, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    enum State { kRoot, kInit, kAccelerate };
    enum Event : std::int16_t { toStartRamp = 31000, toStopRamp = 31001, toTimer = 31002 };
    static constexpr std::int32_t kMinimumRampSpeed = 100;
    static constexpr std::uint32_t kStepMs = 20;

    // The drive may be null (the steps then go nowhere).
    CSpeedRamp(CDrive* drive, OXF::OMThread* thread);
    ~CSpeedRamp() override;

    void startRamp(std::int32_t from, std::int32_t to, std::int32_t step);
    void stopRamp();
    // While ramping: the speed last written, true; otherwise false and speed untouched.
    bool getCurrentSpeed(std::int32_t& speed) const;

    void receive(const MSGI::CMsgTimer& tick) override;

private:
    struct CChart;

    // One step toward the target, written to the drive; true when the target is reached.
    bool step();
    void write(std::int32_t speed);

    // The statechart's guards and actions.
    bool stepsShort() { return !step(); }
    bool stepsHome() { return step(); }
    void startTicks() { startPeriodic(kStepMs); }
    void stopTicks() { stop(); }
    void markIdle() { m_ramping = false; }
    void markRamping() { m_ramping = true; }

    std::int32_t m_step = 0;
    std::int32_t m_target = 0;
    std::int32_t m_current = 0;
    std::int32_t m_start = 0;
    bool m_ramping = false;
    CDrive* m_drive;
};

}  // namespace UMS
