// The driver of the safety circuit's clocks "doScFlipflopClock" and "doScMonoflopClock". A
// start trigger gives the start sequence (a monoflop pulse, 5 ms, a flip-flop pulse, 5 ms, a
// monoflop pulse) and then retriggers the monoflop with a pulse every period; each period it
// also asks the thread watchdog whether the supervised threads are alive, and on a missed
// deadline it stops retriggering and raises CQEL_ThreadWatchdogDeadlineMissed. A pulse is ten
// writes of 1 and one of 0.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "machine/USSKZ2/CUpperShaftSecurity.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IDigitalOutput;
}

namespace TWD {
class CThreadWatchDog;
}

namespace USSKZ2 {

class CUpperShaftSecurity::CTriggerMonoFlop : public OXF::OMTableReactive<CTriggerMonoFlop>, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    static constexpr std::int32_t kPulseLength = 10;
    static constexpr std::int32_t kStartStepMs = 5;
    static constexpr std::uint32_t kDeadlineMs = 100;
    enum State { kRoot, kIdle, kWaitFFStart1, kWaitFFStart2, kTriggerMF };
    enum Event : std::int16_t { toStartTrigger = 31000, toStopTrigger = 31001 };

    // On its thread, with the thread watchdog there; the statechart is not started.
    explicit CTriggerMonoFlop(OXF::OMThread* thread);
    ~CTriggerMonoFlop() override;

    // Both clock outputs; one missing or not a digital output is a failed check.
    bool lookUpOutputs();
    void initialize(SYMI::CConfirmationTokenPtr token, std::uint32_t periodMs);
    // Stops the trigger and the watchdog's supervision.
    void deInit(SYMI::CConfirmationTokenPtr token);
    void startTrigger();
    void stopTrigger();
    void onTimer();
    void pulseMonoflopClock();
    void pulseFlipflopClock();
    std::uint32_t getPeriodMs() const { return m_periodMs; }

    void receive(const MSGI::CMsgTimer& tick) override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void handle(std::int16_t id);
    void pulse(IOPI::IDigitalOutput* output);
    void clearClocks();
    void markAllAlive();
    void scheduleStep();
    void cancelStep();
    void startPeriod();
    void stopPeriod();
    void traceStop();
    void traceStart();

    std::uint32_t m_periodMs = 20;
    std::unique_ptr<TWD::CThreadWatchDog> m_watchDog;
    bool m_watchDogStopped = false;
    IOPI::IDigitalOutput* m_flipflopClock = nullptr;
    IOPI::IDigitalOutput* m_monoflopClock = nullptr;
    OXF::IOxfTimeout* m_timeout = nullptr;
};

}  // namespace USSKZ2
