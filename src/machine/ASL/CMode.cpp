#include "machine/ASL/CMode.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CASLMsgBusClient.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CMode::CStates {
    explicit CStates(CMode& o)
        : root(o, kRoot), modeChanging(o, kModeChanging, &root, &root),
          stitchRegulatorMode(o, kStitchRegulatorMode, &root, &root),
          testKmtSensorMode(o, kTestKmtSensorMode, &root, &root),
          terminationPrepared(o, kTerminationPrepared, &root, &root)
    {
    }
    OXF::OMLeafStateOf<CMode>& leaf(int state)
    {
        switch (state) {
        case kStitchRegulatorMode: return stitchRegulatorMode;
        case kTestKmtSensorMode: return testKmtSensorMode;
        case kTerminationPrepared: return terminationPrepared;
        default: return modeChanging;
        }
    }
    OXF::OMComponentStateOf<CMode> root;
    OXF::OMLeafStateOf<CMode> modeChanging;
    OXF::OMLeafStateOf<CMode> stitchRegulatorMode;
    OXF::OMLeafStateOf<CMode> testKmtSensorMode;
    OXF::OMLeafStateOf<CMode> terminationPrepared;
};

CMode::CMode(OXF::OMThread* thread) : OMReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root);
}

CMode::~CMode() = default;


void CMode::start(SYMI::CConfirmationTokenPtr token)
{
    if (startBehavior()) return;
    trace(TCSI::Level::Info, "CMode: startBehavior failed");
    token->fail();
}

void CMode::enterStitchRegulatorMode(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoEnterStitchRegulatorMode(std::move(token)));
}

void CMode::testKmtSensor(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLTestKmtSensor(std::move(token)));
}

void CMode::prepareModeChange(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareModeChange(std::move(token)));
}

void CMode::prepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareModeChange(token));
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

void CMode::getMode(IModeCB* callback)
{
    sendOrFail(new evASLGetMode(callback));
}

bool CMode::isIn(State state) const
{
    return state == kRoot || m_states->leaf(state).isIn();
}

int CMode::defaultTransition(int)
{
    return m_states->modeChanging.enterDefault();
}

int CMode::toState(int source, int target)
{
    m_states->leaf(source).exitState();
    m_states->leaf(target).enterDefault();
    return eventConsumed;
}

int CMode::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    if (state == kRoot || state == kTerminationPrepared) return eventConsumed;
    if (is(evASLGetMode::eventId)) {
        IModeCB* callback = static_cast<const evASLGetMode&>(*event).callback;
        QEL_ASSERT(callback != nullptr);
        if (state == kModeChanging) callback->modeIsChanging();
        if (state == kStitchRegulatorMode) callback->modeIsStitchRegulator();
        if (state == kTestKmtSensorMode) callback->modeIsSensorTest();
        return eventConsumed;
    }
    if (state == kModeChanging) {
        if (is(evASLDoEnterStitchRegulatorMode::eventId)) {
            m_busClient->startParameterListening(static_cast<const evASLDoEnterStitchRegulatorMode&>(*event).token);
            return toState(state, kStitchRegulatorMode);
        }
        if (is(evASLTestKmtSensor::eventId)) {
            m_busClient->startTestListening(static_cast<const evASLTestKmtSensor&>(*event).token);
            return toState(state, kTestKmtSensorMode);
        }
        if (is(evASLDoPrepareTerminate::eventId)) return toState(state, kTerminationPrepared);
        return 0;
    }
    if (is(evASLDoPrepareModeChange::eventId)) {
        m_busClient->stopListening(static_cast<const evASLDoPrepareModeChange&>(*event).token);
        return toState(state, kModeChanging);
    }
    return 0;
}

}  // namespace ASL
