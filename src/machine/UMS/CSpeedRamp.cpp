#include "machine/UMS/CSpeedRamp.h"

#include "framework/OXF/OMStatechart.h"
#include "machine/UMS/CDrive.h"
#include "machine/UMS/UMSEvents.h"

namespace UMS {

// The statechart as its rows.
struct CSpeedRamp::CChart : OXF::OMChartOf<CSpeedRamp, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kInit, kRoot}, {kAccelerate, kRoot}};
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state  entry           exit
        {kInit,   &S::markIdle,   &S::markRamping},
    };
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source      trigger      guard            actions         target
        // The first step is written at once; a ramp that it ends does not start.
        {kInit,        toStartRamp, &S::stepsShort,  &S::startTicks, kAccelerate},
        {kAccelerate,  toStopRamp,  {},              &S::stopTicks,  kInit},
        {kAccelerate,  toTimer,     &S::stepsHome,   &S::stopTicks,  kInit},
    };
};

CSpeedRamp::CSpeedRamp(CDrive* drive, OXF::OMThread* thread) : OMTableReactive(thread), m_drive(drive)
{
    makeChart(CChart::table());
}

CSpeedRamp::~CSpeedRamp()
{
    stop();
    cancelEvents();
}

// A target below the minimum ramp speed is ramped to as it is (a ramp from 300 to 50 ends at
// 50), so the motor never stops where a slow speed was asked for.
void CSpeedRamp::startRamp(std::int32_t from, std::int32_t to, std::int32_t step)
{
    if (to < kMinimumRampSpeed && from < kMinimumRampSpeed) {
        write(to);
        return;
    }
    m_start = from > kMinimumRampSpeed ? from : kMinimumRampSpeed;
    m_current = m_start;
    m_target = to;
    m_step = step;
    dispatchNow(*this, toStartRamp);
}

void CSpeedRamp::stopRamp()
{
    dispatchNow(*this, toStopRamp);
}

bool CSpeedRamp::getCurrentSpeed(std::int32_t& speed) const
{
    if (!m_ramping) return false;
    speed = m_current;
    return true;
}

void CSpeedRamp::receive(const MSGI::CMsgTimer&)
{
    dispatchNow(*this, toTimer);
}

bool CSpeedRamp::step()
{
    bool reached = false;
    if (m_start < m_target) {
        m_current += m_step;
        if (m_current >= m_target) {
            m_current = m_target;
            reached = true;
        }
    } else if (m_start > m_target) {
        m_current -= m_step;
        if (m_current <= m_target) {
            m_current = m_target;
            reached = true;
        }
    } else {
        m_current = m_target;
        reached = true;
    }
    write(m_current);
    return reached;
}

void CSpeedRamp::write(std::int32_t speed)
{
    if (m_drive != nullptr) m_drive->setReferenceSpeed(static_cast<std::uint32_t>(speed));
}

}  // namespace UMS
