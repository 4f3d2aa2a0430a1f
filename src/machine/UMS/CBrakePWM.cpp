#include "machine/UMS/CBrakePWM.h"

#include "framework/OXF/OMStateOf.h"
#include "io/IOPI/IDigitalIO.h"
#include "machine/UMS/CBrakeObserver.h"
#include "machine/UMS/UMSEvents.h"

namespace UMS {

struct CBrakePWM::CStates {
    explicit CStates(CBrakePWM& owner)
        : root(owner, kRoot), notBraking(owner, kNotBraking, &root, &root), braking(owner, kBraking, &root),
          brakeOn(owner, kBrakeOn, &braking, &root), brakeOff(owner, kBrakeOff, &braking, &root)
    {
    }
    OXF::OMComponentStateOf<CBrakePWM> root;
    OXF::OMLeafStateOf<CBrakePWM> notBraking;
    OXF::OMOrStateOf<CBrakePWM> braking;
    OXF::OMLeafStateOf<CBrakePWM> brakeOn;
    OXF::OMLeafStateOf<CBrakePWM> brakeOff;
};

CBrakePWM::CBrakePWM(OXF::OMThread* thread) : OMReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CBrakePWM::~CBrakePWM()
{
    stop();
    cancelEvents();
}

void CBrakePWM::startBrake(std::int32_t duty)
{
    m_onSteps = duty / 10;
    dispatchNow(*this, toStartBrake);
}

void CBrakePWM::stopBrake()
{
    dispatchNow(*this, toStopBrake);
}

bool CBrakePWM::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kNotBraking: return m_states->notBraking.isIn();
    case kBraking: return m_states->braking.isIn();
    case kBrakeOn: return m_states->brakeOn.isIn();
    case kBrakeOff: return m_states->brakeOff.isIn();
    }
    return false;
}

void CBrakePWM::receive(const MSGI::CMsgTimer&)
{
    dispatchNow(*this, toTimer);
}

bool CBrakePWM::countTick(bool notify)
{
    if (notify && m_observer != nullptr) m_observer->addBrakeTime(static_cast<std::int32_t>(kStepMs));
    if (m_phaseCounter == 0) return true;
    --m_phaseCounter;
    return false;
}

void CBrakePWM::writeBrake(std::uint32_t value)
{
    if (m_output != nullptr) m_output->setValue(value);
}

void CBrakePWM::entryAction(int state)
{
    switch (state) {
    case kBraking:
        if (m_onSteps < kCycle) startPeriodic(kStepMs);
        break;
    case kBrakeOn:
        writeBrake(1);
        m_phaseCounter = m_onSteps;
        break;
    case kBrakeOff: m_phaseCounter = kCycle - m_onSteps; break;
    default: break;
    }
}

void CBrakePWM::exitAction(int state)
{
    if (state == kBraking && m_onSteps < kCycle) stop();
    if (state == kBrakeOn) writeBrake(0);
}

int CBrakePWM::defaultTransition(int state)
{
    if (state == kBraking) return m_states->brakeOn.enterDefault();
    return m_states->notBraking.enterDefault();
}

int CBrakePWM::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    switch (state) {
    case kNotBraking:
        if (event->isTypeOf(toStartBrake)) {
            m_states->notBraking.exitState();
            m_states->braking.enterDefault();
            return eventConsumed;
        }
        break;
    case kBraking:
        if (event->isTypeOf(toStopBrake)) {
            m_states->braking.exitState();
            m_states->notBraking.enterDefault();
            return eventConsumed;
        }
        break;
    case kBrakeOn:
        if (event->isTypeOf(toTimer) && countTick(true)) {
            m_states->brakeOn.exitState();
            m_states->brakeOff.enterDefault();
            return eventConsumed;
        }
        break;
    case kBrakeOff:
        if (event->isTypeOf(toTimer) && countTick(false)) {
            m_states->brakeOff.exitState();
            m_states->brakeOn.enterDefault();
            return eventConsumed;
        }
        break;
    default: break;
    }
    return 0;
}

}  // namespace UMS
