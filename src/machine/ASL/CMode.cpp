/*
 * Runs the mode of the stitch regulation as a statechart fed by queued events. The public
 * operations wrap their token or callback in an event; the chart picks the row, and the row's
 * action takes the token back out of the event and passes it to the bus client. kModeChanging is
 * the hub: both working modes are entered from it and left to it. The bus client must be set
 * before the first mode event, as the actions use it unchecked.
 */
#include "machine/ASL/CMode.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CASLMsgBusClient.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CMode::CChart : OXF::OMChartOf<CMode, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kModeChanging,        kRoot},
        {kStitchRegulatorMode, kRoot},
        {kTestKmtSensorMode,   kRoot},
        {kTerminationPrepared, kRoot},
    };
    // There is no row from one working mode to the other, nor from a working mode to
    // kTerminationPrepared; both paths lead through kModeChanging. kTerminationPrepared has no row
    // of its own, so it is final.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                                                               trigger                                   guard  actions                       target
        {OXF::OMSources{kModeChanging, kStitchRegulatorMode, kTestKmtSensorMode}, evASLGetMode::eventId,                    {},    &S::answerMode,               OXF::OMStay},
        {kModeChanging,                                                         evASLDoEnterStitchRegulatorMode::eventId, {},    &S::startParameterListening,  kStitchRegulatorMode},
        {kModeChanging,                                                         evASLTestKmtSensor::eventId,              {},    &S::startTestListening,       kTestKmtSensorMode},
        {kModeChanging,                                                         evASLDoPrepareTerminate::eventId,         {},    {},                           kTerminationPrepared},
        {OXF::OMSources{kStitchRegulatorMode, kTestKmtSensorMode},              evASLDoPrepareModeChange::eventId,        {},    &S::stopListening,            kModeChanging},
    };
};

CMode::CMode(OXF::OMThread* thread) : TAslReactive(thread)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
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
    // Two events are queued in this order. In a working mode the first stops the listening and
    // leads to kModeChanging, where the second is accepted; in kModeChanging the first is
    // discarded and the second takes effect at once. The token is copied here and moved only in
    // the last use.
    sendOrFail(new evASLDoPrepareModeChange(token));
    doPrepareTerminate(std::move(token));
}

void CMode::getMode(IModeCB* callback)
{
    sendOrFail(new evASLGetMode(callback));
}

int CMode::rootTakeEvent()
{
    // One that no state takes is discarded, with its token.
    if (isTerminating()) return TAslReactive::rootTakeEvent();
    // The result is dropped on purpose: reporting the event as consumed is what discards one that
    // no row matched. While terminating, the base's own answer has to get through.
    TAslReactive::rootTakeEvent();
    return eventConsumed;
}

void CMode::answerMode()
{
    // Runs when the queued query is taken, not when getMode is called, so the callback object must
    // live until then. The three states exclude each other, so one answer is given.
    IModeCB* callback = OXF::takenEvent<evASLGetMode>(*this).callback;
    QEL_ASSERT(callback != nullptr);
    if (isIn(kModeChanging)) callback->modeIsChanging();
    if (isIn(kStitchRegulatorMode)) callback->modeIsStitchRegulator();
    if (isIn(kTestKmtSensorMode)) callback->modeIsSensorTest();
}

void CMode::startParameterListening()
{
    // The event type named here must match the trigger of the row that calls this action; the same
    // goes for the two actions below.
    m_busClient->startParameterListening(OXF::takenEvent<evASLDoEnterStitchRegulatorMode>(*this).token);
}

void CMode::startTestListening()
{
    m_busClient->startTestListening(OXF::takenEvent<evASLTestKmtSensor>(*this).token);
}

void CMode::stopListening()
{
    m_busClient->stopListening(OXF::takenEvent<evASLDoPrepareModeChange>(*this).token);
}

}  // namespace ASL
