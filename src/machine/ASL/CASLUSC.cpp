#include "machine/ASL/CASLUSC.h"

#include "framework/OXF/OMStateTree.h"
#include "framework/OXF/OXF.h"
#include "interfaces/USCI/IUpperShaftControl.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace ASL {

using CASLUSC = CAutomaticStitchLengthMGR::CASLUSC;

struct CASLUSC::CStates : OXF::TStateTree<CASLUSC> {
    explicit CStates(CASLUSC& o) : TStateTree(o, {{kRoot, -1, true}, {kIdle, kRoot, false}, {kStopping, kRoot, false}}) {}
};

namespace {

// The value of the parameter's last announcement, TEMP layer with fallback; null when none.
const PARI::CVariant* lastValue(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    return parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
}

}  // namespace

CASLUSC::CASLUSC(OXF::OMThread* thread) : OMReactive(thread), m_thread(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root());
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kSewThreadTension, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kKmtSpi, true);
    startBehavior();
}

CASLUSC::~CASLUSC()
{
    cancelTimeout(m_stopWatch);
}

bool CASLUSC::isIn(State state) const
{
    return m_states->isIn(state);
}

void CASLUSC::switchUpperShaftControl(std::int32_t runMode, std::int32_t subMode)
{
    USCI::IUpperShaftControlMGR* manager = USCI::IUpperShaftControlMGR::getInstance();
    if (manager == nullptr || subMode == m_currentSubMode) return;
    manager->releaseControl(m_thread);
    m_currentSubMode = subMode;
    m_control = nullptr;
    std::int32_t type = -1;
    if (subMode == 6) type = USCI::eStitchRegulator;
    if (subMode == 5 || subMode == 82 || (runMode == 0 && subMode == 0)) type = USCI::eStitchPattern;
    if (type < 0) return;
    m_control = manager->getControl(type, m_thread);
    if (m_control == nullptr) return;
    m_control->setStartConditionSet(kConditionSet);
    m_control->setRunConditionSet(kConditionSet);
}

void CASLUSC::receive(const PARI::CMsgPARParameterChanged& message)
{
    if (message.getParameterId() != kSewThreadTension && message.getParameterId() != kKmtSpi) return;
    const PARI::CVariant* tension = lastValue(PARI::CMsgPARParameterChanged::getLastParameter(kSewThreadTension));
    if (tension == nullptr) return;
    float value = tension->getFloat();
    if (const PARI::CVariant* spi = lastValue(PARI::CMsgPARParameterChanged::getLastParameter(kKmtSpi))) {
        if (spi->getLong() == 1) value *= 0.5F;
        if (spi->getLong() == 2) value *= 0.75F;
    }
    sendFloat(kQelThreadTension, value);
}

void CASLUSC::receive(const VFMI::CMsgVFMVirtualFunction& message)
{
    if (message.getFunctionId() != kStopRunControl || m_control == nullptr) return;
    m_control->stopAtNeedleStopPosition(false);
    sendOrFail(new evASLDoStop);
}

void CASLUSC::receive(const USSI::CMsgUSSSet& message)
{
    if (!message.getActivate()) sendOrFail(new evASLCommandDone);
}

bool CASLUSC::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_stopWatch) return false;
    m_stopWatch = nullptr;
    return true;
}

void CASLUSC::entryAction(int state)
{
    if (state == kStopping) m_stopWatch = scheduleTimeout(kStopWatchMs, nullptr);
}

void CASLUSC::exitAction(int state)
{
    if (state == kStopping) cancelTimeout(m_stopWatch);
}

int CASLUSC::defaultTransition(int)
{
    return m_states->state(kIdle).enterDefault();
}

int CASLUSC::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (state == kIdle && event->isTypeOf(evASLDoStop::eventId) && USSI::CMsgUSSSet::getLastActivate()) {
        return m_states->transit(kIdle, kStopping);
    }
    if (state != kStopping) return 0;
    if (event->isTypeOf(evASLCommandDone::eventId)) return m_states->transit(kStopping, kIdle);
    if (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_stopWatch) {
        return m_states->transit(kStopping, kIdle, [this] {
            USSI::CMsgUSSSet::CMsgUSSSetSender::send(false);
            trace(TCSI::Level::Error, "CASLUSC: USS was not deactivated within 2 seconds. Drop off safety circuit!");
        });
    }
    return 0;
}

}  // namespace ASL
