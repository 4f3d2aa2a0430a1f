#include "machine/UMS/CSpeedRamp.h"

#include "framework/OXF/OMStateOf.h"
#include "machine/UMS/CDrive.h"
#include "machine/UMS/UMSEvents.h"

namespace UMS {

struct CSpeedRamp::CStates {
    explicit CStates(CSpeedRamp& owner)
        : root(owner, kRoot), init(owner, kInit, &root, &root), accelerate(owner, kAccelerate, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CSpeedRamp> root;
    OXF::OMLeafStateOf<CSpeedRamp> init;
    OXF::OMLeafStateOf<CSpeedRamp> accelerate;
};

CSpeedRamp::CSpeedRamp(CDrive* drive, OXF::OMThread* thread)
    : OMReactive(thread), m_drive(drive), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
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

bool CSpeedRamp::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kInit: return m_states->init.isIn();
    case kAccelerate: return m_states->accelerate.isIn();
    }
    return false;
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

void CSpeedRamp::entryAction(int state)
{
    if (state == kInit) m_ramping = false;
}

void CSpeedRamp::exitAction(int state)
{
    if (state == kInit) m_ramping = true;
}

int CSpeedRamp::defaultTransition(int)
{
    return m_states->init.enterDefault();
}

int CSpeedRamp::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (state == kInit && event->isTypeOf(toStartRamp) && !step()) {
        m_states->init.exitState();
        startPeriodic(kStepMs);
        m_states->accelerate.enterDefault();
        return eventConsumed;
    }
    if (state == kAccelerate && (event->isTypeOf(toStopRamp) || (event->isTypeOf(toTimer) && step()))) {
        m_states->accelerate.exitState();
        stop();
        m_states->init.enterDefault();
        return eventConsumed;
    }
    return 0;
}

}  // namespace UMS
