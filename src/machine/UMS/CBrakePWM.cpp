/*
 * Switches the brake output through a statechart fed by a step timer. startBrake stores the on
 * count and dispatches the start event; entering kBraking starts the timer, and its ticks arrive
 * as toTimer, whose guards count the phase down. Leaving kBrakeOn writes 0, so stopBrake also
 * releases the brake in the middle of an on phase.
 */
#include "machine/UMS/CBrakePWM.h"

#include "framework/OXF/OMStatechart.h"
#include "io/IOPI/IDigitalIO.h"
#include "machine/UMS/CBrakeObserver.h"
#include "machine/UMS/UMSEvents.h"

namespace UMS {

// The statechart as its rows.
struct CBrakePWM::CChart : OXF::OMChartOf<CBrakePWM, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kNotBraking, kRoot},
        {kBraking,    kRoot},
        {kBrakeOn,    kBraking},
        {kBrakeOff,   kBraking},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state      entry              exit
        {kBraking,    &S::startCycle,    &S::stopCycle},
        {kBrakeOn,    &S::switchOn,      &S::switchOff},
        {kBrakeOff,   &S::countOffSteps, {}},
    };
    // The toTimer guards have a side effect: a guard that returns false has still used up one step
    // of the phase, so it must be evaluated once per tick.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source     trigger       guard              actions  target
        {kNotBraking, toStartBrake, {},                {},      kBraking},
        {kBraking,    toStopBrake,  {},                {},      kNotBraking},
        {kBrakeOn,    toTimer,      &S::countOnTick,   {},      kBrakeOff},
        {kBrakeOff,   toTimer,      &S::countOffTick,  {},      kBrakeOn},
    };
};

CBrakePWM::CBrakePWM(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
}

CBrakePWM::~CBrakePWM()
{
    stop();
    cancelEvents();
}

void CBrakePWM::startBrake(std::int32_t duty)
{
    // Integer division drops the units: duty 57 gives 5 steps. A duty below 10 gives 0, which
    // still switches the brake on for one step.
    m_onSteps = duty / 10;
    dispatchNow(*this, toStartBrake);
}

void CBrakePWM::stopBrake()
{
    dispatchNow(*this, toStopBrake);
}

void CBrakePWM::receive(const MSGI::CMsgTimer&)
{
    dispatchNow(*this, toTimer);
}

bool CBrakePWM::countTick(bool notify)
{
    // The observer is told before the end of the phase is tested, so the last on step counts too:
    // duty 50 reports 60 ms per cycle.
    if (notify && m_observer != nullptr) m_observer->addBrakeTime(static_cast<std::int32_t>(kStepMs));
    // Testing before decrementing makes a count of 5 last six ticks: five count down and the sixth
    // ends the phase.
    if (m_phaseCounter == 0) return true;
    --m_phaseCounter;
    return false;
}

void CBrakePWM::writeBrake(std::uint32_t value)
{
    if (m_output != nullptr) m_output->setValue(value);
}

// A duty below the full cycle pulses on the step timer.
void CBrakePWM::startCycle()
{
    if (m_onSteps < kCycle) startPeriodic(kStepMs);
}

void CBrakePWM::stopCycle()
{
    if (m_onSteps < kCycle) stop();
}

void CBrakePWM::switchOn()
{
    writeBrake(1);
    m_phaseCounter = m_onSteps;
}

void CBrakePWM::switchOff()
{
    writeBrake(0);
}

void CBrakePWM::countOffSteps()
{
    m_phaseCounter = kCycle - m_onSteps;
}

}  // namespace UMS
