#include "machine/ASL/CSewWithKmt.h"

#include <algorithm>

#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CCommandRunner.h"
#include "machine/ASL/CGetSensorData.h"
#include "machine/ASL/KmtCommands.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/Serialize.h"

namespace ASL {

namespace {

constexpr auto kInfo = TCSI::Level::Info;

// The last announced value of a bool parameter in any layer up to TEMP; false when none.
bool announced(std::int32_t id, bool& value)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (parameter.isNull()) return false;
    const PARI::CVariant* variant = parameter->getValue(PARI::CParameter::Temp, true);
    if (variant == nullptr || !variant->isScalar()) return false;
    value = variant->getBool();
    return true;
}

}  // namespace

struct CSewWithKmt::CStates {
    explicit CStates(CSewWithKmt& o)
        : root(o, kRoot), working(o, kWorking, &root), sewingStartStitch(o, kSewingStartStitch, &working),
          kmtSewingIdle(o, kKmtSewingIdle, &sewingStartStitch, &root),
          sewingStartStitches(o, kSewingStartStitches, &sewingStartStitch, &root),
          sewingStartStitchStopping(o, kSewingStartStitchStopping, &sewingStartStitch, &root),
          kmtSewing(o, kKmtSewing, &working), startingMeasurement(o, kStartingMeasurement, &kmtSewing, &root),
          sewingActive(o, kSewingActive, &kmtSewing, &root), sewingPassive(o, kSewingPassive, &kmtSewing, &root),
          stopping(o, kStopping, &kmtSewing, &root), kmtStoppingSewing(o, kKmtStoppingSewing, &working),
          waitingForStopMeasurementExecution(o, kWaitingForStopMeasurementExecution, &kmtStoppingSewing, &root),
          sewingSecuringStitches(o, kSewingSecuringStitches, &kmtStoppingSewing, &root),
          positioningNeedle(o, kPositioningNeedle, &kmtStoppingSewing, &root),
          disablingSecurityCircuit(o, kDisablingSecurityCircuit, &kmtStoppingSewing, &root),
          kmtSewingCancelled(o, kKMTSewingCancelled, &working, &root), terminationPrepared(o, kTerminationPrepared, &root, &root)
    {
    }
    OXF::OMState& of(int state)
    {
        switch (state) {
        case kWorking: return working;
        case kSewingStartStitch: return sewingStartStitch;
        case kKmtSewingIdle: return kmtSewingIdle;
        case kSewingStartStitches: return sewingStartStitches;
        case kSewingStartStitchStopping: return sewingStartStitchStopping;
        case kKmtSewing: return kmtSewing;
        case kStartingMeasurement: return startingMeasurement;
        case kSewingActive: return sewingActive;
        case kSewingPassive: return sewingPassive;
        case kStopping: return stopping;
        case kKmtStoppingSewing: return kmtStoppingSewing;
        case kWaitingForStopMeasurementExecution: return waitingForStopMeasurementExecution;
        case kSewingSecuringStitches: return sewingSecuringStitches;
        case kPositioningNeedle: return positioningNeedle;
        case kDisablingSecurityCircuit: return disablingSecurityCircuit;
        case kKMTSewingCancelled: return kmtSewingCancelled;
        case kTerminationPrepared: return terminationPrepared;
        default: return root;
        }
    }

    OXF::OMComponentStateOf<CSewWithKmt> root;
    OXF::OMOrStateOf<CSewWithKmt> working;
    OXF::OMOrStateOf<CSewWithKmt> sewingStartStitch;
    OXF::OMLeafStateOf<CSewWithKmt> kmtSewingIdle;
    OXF::OMLeafStateOf<CSewWithKmt> sewingStartStitches;
    OXF::OMLeafStateOf<CSewWithKmt> sewingStartStitchStopping;
    OXF::OMOrStateOf<CSewWithKmt> kmtSewing;
    OXF::OMLeafStateOf<CSewWithKmt> startingMeasurement;
    OXF::OMLeafStateOf<CSewWithKmt> sewingActive;
    OXF::OMLeafStateOf<CSewWithKmt> sewingPassive;
    OXF::OMLeafStateOf<CSewWithKmt> stopping;
    OXF::OMOrStateOf<CSewWithKmt> kmtStoppingSewing;
    OXF::OMLeafStateOf<CSewWithKmt> waitingForStopMeasurementExecution;
    OXF::OMLeafStateOf<CSewWithKmt> sewingSecuringStitches;
    OXF::OMLeafStateOf<CSewWithKmt> positioningNeedle;
    OXF::OMLeafStateOf<CSewWithKmt> disablingSecurityCircuit;
    OXF::OMLeafStateOf<CSewWithKmt> kmtSewingCancelled;
    OXF::OMLeafStateOf<CSewWithKmt> terminationPrepared;
};

CSewWithKmt::CSewWithKmt(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : OMReactive(thread), CKmtCommand(reader, writer), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root);
}

CSewWithKmt::~CSewWithKmt()
{
    cancelTimeout(m_driveWatch);
}

void CSewWithKmt::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "KMT_SWITCH_OFF_TIME", m_switchOffTime);
    SERI::stream(c, "KMT_NUMBER_OF_SECURING_STITCHES", m_numberOfSecuringStitches);
    SERI::stream(c, "KMT_SEW_SECURING_STITCH_SPEED", m_securingStitchSpeed);
    SERI::stream(c, "START_STITCH_SPEED", m_startStitchSpeed);
    if (m_switchOffTime > kMaxSwitchOffTimeMs) {
        trace(TCSI::Level::Error, "CSewWithKmt: KMT_SWITCH_OFF_TIME ", m_switchOffTime, " too long, ", kMaxSwitchOffTimeMs, " used");
        m_switchOffTime = kMaxSwitchOffTimeMs;
    }
}

// --- operations -------------------------------------------------------------------------------

void CSewWithKmt::doStart(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CSewWithKmt::doPrepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

void CSewWithKmt::stopSewing()
{
    sendOrFail(new evASLStopSewing);
}

void CSewWithKmt::stopSewingPresserFootUp()
{
    m_presserFootUp = true;
    sendOrFail(new evASLStopSewing);
}

void CSewWithKmt::setSecuringStitches(bool insert)
{
    if (!insert) {
        m_remainingSecuringStitches = 0;
        return;
    }
    m_remainingSecuringStitches = m_numberOfSecuringStitches;
    sendOrFail(new evASLSetSecuringStitches);
}

bool CSewWithKmt::isIn(State state) const
{
    return state == kRoot || m_states->of(state).isIn();
}

void CSewWithKmt::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    trace(kInfo, "CSewWithKmt: execute");
    store(client, executor);
    m_presserFootUp = false;
    m_mainDriveBlocked = false;
    m_stopResult = 0;
    m_runActive = true;
    if (m_sensorData != nullptr) m_sensorData->init();
    sendOrFail(new evASLDoStart);
}

void CSewWithKmt::onAnswerReceived()
{
    sendOrFail(new evASLCommandDone);
}

void CSewWithKmt::onAnswerTimeout()
{
    trace(kInfo, "onReaderTimeout");
    sendOrFail(new evASLCommandTimeout);
}

// --- reports of the sensor commands -----------------------------------------------------------

void CSewWithKmt::applicationStarted()
{
    QEL_ASSERT(false);
}

void CSewWithKmt::commandDone()
{
    sendOrFail(new evASLCommandDone);
}

void CSewWithKmt::commandFailed()
{
    sendOrFail(new evASLCommandFailed);
}

void CSewWithKmt::commandTimeout()
{
    sendOrFail(new evASLCommandTimeout);
}

void CSewWithKmt::fabricNotMoved()
{
    sendOrFail(new evASLFabricNotMoved);
}

void CSewWithKmt::modeIs(char mode)
{
    sendOrFail(new evASLModeIs(static_cast<unsigned char>(mode)));
}

void CSewWithKmt::pageSizeIs(std::int32_t)
{
    QEL_ASSERT(false);
}

// --- the drive and the timers -----------------------------------------------------------------

bool CSewWithKmt::isOurs(const UMSI::CMsgUMSResult& result) const
{
    if (m_pendingMove == 0) return false;
    const auto id = static_cast<std::uint32_t>(result.getId());
    // Serial numbers wrap: a later number is one less than half the range ahead.
    return id == m_pendingMove || (m_pendingFast && static_cast<std::int32_t>(id - m_pendingMove) > 0);
}

void CSewWithKmt::receive(const UMSI::CMsgUMSResult& result)
{
    switch (result.getState()) {
    case 1: return;
    case 0:
        if (!isOurs(result)) return;
        m_pendingMove = 0;
        sendOrFail(new evASLOnRunToPositionDone);
        return;
    case -1: break;
    default: trace(TCSI::Level::Warning, "onMsgUMSResult: unknown State ", result.getState(), " ignored"); return;
    }
    const char* text = nullptr;
    switch (result.getReason()) {
    case 1: text = "onMsgUMSResult: eUMSError_Blocking"; break;
    case 2: text = "onMsgUMSResult: eUMSError_Current"; break;
    case 4: text = "onMsgUMSResult: eUMSError_Startdisabled"; break;
    case 6: text = "onMsgUMSResult: eUMSError_Exception"; break;
    case 5:
        // The shaft security refused to let our own move start: nothing turns and nothing
        // else will answer it, so the run ends now instead of at the drive watch.
        if (!isOurs(result)) return;
        text = "onMsgUMSResult: the shaft security refused the move";
        break;
    case 0:
    case 3: return;
    default: trace(kInfo, "onMsgUMSResult: Reason ", result.getReason(), " ignored"); return;
    }
    trace(kInfo, text);
    m_mainDriveBlocked = true;
    sendOrFail(new evASLMainDriveBlocked);
}

void CSewWithKmt::receive(const MSGI::CMsgTimer&)
{
    sendOrFail(new evASLTimeElapsed);
}

bool CSewWithKmt::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_driveWatch) return OMReactive::onTimeoutDestroyed(timeout);
    m_driveWatch = nullptr;
    return true;
}

void CSewWithKmt::watchDrive()
{
    cancelTimeout(m_driveWatch);
    if (m_runActive) m_driveWatch = scheduleTimeout(kDriveAnswerTimeoutMs, nullptr);
}

// --- actions ----------------------------------------------------------------------------------

void CSewWithKmt::queue(CKmtCommand* command)
{
    QEL_ASSERT(m_runner != nullptr && command != nullptr);
    m_runner->addCommand(command, this);
}

void CSewWithKmt::move(const char* window, bool softStop, std::int32_t direction, std::uint32_t rotations, std::uint32_t speed)
{
    m_pendingMove = UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender::send(std::string(window), softStop, direction, rotations, speed);
    m_pendingFast = false;
    watchDrive();
}

void CSewWithKmt::sewStartStitch()
{
    m_pendingMove = UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender::send(
        std::string(kNeedleStopTop), true, std::int32_t(1), std::uint32_t(1), m_startStitchSpeed, std::string(kNeedlePositionUp),
        std::uint32_t(100));
    m_pendingFast = true;
    watchDrive();
    if (m_remainingSecuringStitches > 0) --m_remainingSecuringStitches;
}

bool CSewWithKmt::checkRemainingSecuringStitches()
{
    trace(kInfo, "checkRemainingSecuringStitches");
    if (m_remainingSecuringStitches == 0) return true;
    move(kOneShot, true, 1, 1, m_securingStitchSpeed);
    --m_remainingSecuringStitches;
    return false;
}

void CSewWithKmt::clearInsertSecuringStitches()
{
    auto* parameter = new PARI::CParameter(kInsertSecuringStitches, new PARI::CVariant(false));
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(parameter));
    m_remainingSecuringStitches = 0;
}

void CSewWithKmt::doStop()
{
    if (m_mainDriveBlocked) return;
    bool up = false;
    if (announced(kNeedleStopPositionIsUp, up)) m_needleStopDown = !up;
    bool threader = false;
    if (announced(kThreaderIsActivated, threader) && threader) {
        needleUpDirect();
        return;
    }
    if (m_presserFootUp) {
        needleUpDirect();
        trace(kInfo, ">>> doStop: presserFootPositionIsUp");
    } else if (m_needleStopDown) {
        move(kNeedleStopBottom, true, 1, 1, 100);
        trace(kInfo, ">>> doStop: needleStopPositionIsDown");
    } else {
        move(kNeedleStopTop, true, 1, 1, 100);
        trace(kInfo, ">>> doStop: needleStopPositionIsUp");
    }
}

void CSewWithKmt::stopMeasurement()
{
    trace(kInfo, "StopMeasurement");
    QEL_ASSERT(m_runner != nullptr);
    m_runner->deleteLastCommands();
    m_stopResult = 0;
    queue(m_stopMeasurement);
}

void CSewWithKmt::stopRegulation()
{
    if (m_sensorData != nullptr) m_sensorData->stopMeasurement();
}

void CSewWithKmt::report(void (IKMTFootCB::*verdict)())
{
    m_runActive = false;
    m_pendingMove = 0;
    cancelTimeout(m_driveWatch);
    if (m_client != nullptr) (m_client->*verdict)();
    finish();
}

void CSewWithKmt::reportSewingResult()
{
    switch (m_stopResult) {
    case 0:
        trace(kInfo, "stoppedSewingWithKmt in SewingStartStitch");
        report(&IKMTFootCB::commandDone);
        break;
    case 1:
        trace(kInfo, "stoppedSewingWithKmt CommandDone");
        report(&IKMTFootCB::commandDone);
        break;
    case 2:
        trace(TCSI::Level::Error, "KMT-Command execution command CSewWithKmt failed.");
        report(&IKMTFootCB::commandFailed);
        break;
    case 3:
        trace(TCSI::Level::Error, "KMT-Command execution command CSewWithKmt failed: Command Timeout.");
        report(&IKMTFootCB::commandTimeout);
        break;
    default: QEL_ASSERT(false);
    }
}

void CSewWithKmt::reportSewingDone()
{
    trace(kInfo, "stoppedSewingWithKmt CommandDone");
    report(&IKMTFootCB::commandDone);
}

// --- states -----------------------------------------------------------------------------------

void CSewWithKmt::entryAction(int state)
{
    switch (state) {
    case kSewingStartStitch: trace(kInfo, "sewingStartStitch"); break;
    case kKmtSewingIdle:
        trace(kInfo, "sewingStartStitch::kmtSewingIdle (disabling safety circuit)");
        releaseDrive();
        break;
    case kSewingStartStitches: trace(kInfo, "sewingStartStitch::sewingStartStitches"); break;
    case kSewingStartStitchStopping: trace(kInfo, "sewingStartStitch::stopping"); break;
    case kKmtSewing:
        trace(kInfo, "kmtSewing");
        cancelTimeout(m_driveWatch);
        queue(m_startMeasurement);
        break;
    case kStartingMeasurement: trace(kInfo, "kmtSewing::startingMeasurement"); break;
    case kSewingActive: trace(kInfo, "kmtSewing::sewingActive"); break;
    case kSewingPassive:
        trace(kInfo, "kmtSewing::sewingPassive");
        startOnce(std::max<std::uint32_t>(m_switchOffTime, 10));
        break;
    case kStopping:
        trace(kInfo, "kmtSewing::stopping");
        stopRegulation();
        stopMeasurement();
        if (m_driveWatch == nullptr) watchDrive();
        break;
    case kKmtStoppingSewing: trace(kInfo, "State: kmtStoppingSewing"); break;
    case kWaitingForStopMeasurementExecution:
        trace(kInfo, "waitingForStopMeasurementExecution");
        cancelTimeout(m_driveWatch);
        clearInsertSecuringStitches();
        if (m_stopResult != 0) sendOrFail(new evASLStopSewing);
        break;
    case kSewingSecuringStitches: trace(kInfo, "sewingSecuringStitches"); break;
    case kPositioningNeedle:
        trace(kInfo, "positioningNeedle");
        doStop();
        if (m_driveWatch == nullptr) watchDrive();
        break;
    case kDisablingSecurityCircuit:
        trace(kInfo, "disablingSecurityCircuit");
        releaseDrive();
        break;
    case kKMTSewingCancelled:
        trace(kInfo, "KMTSewingCancelled");
        doStop();
        stopRegulation();
        stopMeasurement();
        if (m_driveWatch == nullptr) watchDrive();
        break;
    default: break;
    }
}

void CSewWithKmt::exitAction(int state)
{
    if (state == kSewingPassive) stop();
}

int CSewWithKmt::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->working.enterDefault();
    case kWorking: return m_states->sewingStartStitch.enterDefault();
    case kSewingStartStitch: return m_states->kmtSewingIdle.enterDefault();
    case kKmtSewing: return m_states->startingMeasurement.enterDefault();
    case kKmtStoppingSewing:
        if (m_mainDriveBlocked || checkRemainingSecuringStitches()) return m_states->waitingForStopMeasurementExecution.enterDefault();
        return m_states->sewingSecuringStitches.enterDefault();
    default: return eventConsumed;
    }
}

// Leaves exitFrom and enters the target; a leaf of another composite is entered with its
// composite, which then takes no default.
int CSewWithKmt::toState(int exitFrom, int target)
{
    m_states->of(exitFrom).exitState();
    OXF::OMState& state = m_states->of(target);
    OXF::OMState* parent = state.getParent();
    if (parent != &m_states->working && parent != &m_states->root && !parent->isIn()) parent->enterState();
    state.enterDefault();
    return eventConsumed;
}

// A stop-measurement report taken inside a state: stopResult and a trace.
int CSewWithKmt::takeStopResult(const OXF::IOxfEvent& event, const char* prefix)
{
    if (event.isTypeOf(evASLCommandDone::eventId)) {
        m_stopResult = 1;
        trace(kInfo, prefix, "CStopMeasurement Done");
    } else if (event.isTypeOf(evASLCommandFailed::eventId)) {
        m_stopResult = 2;
        trace(kInfo, prefix, "CStopMeasurement Failed");
    } else if (event.isTypeOf(evASLCommandTimeout::eventId)) {
        m_stopResult = 3;
        trace(kInfo, prefix, "CStopMeasurement Timeout");
    } else {
        return 0;
    }
    return eventConsumed;
}

// The drive did not answer the move the chart waits for: the run ends as failed.
int CSewWithKmt::driveSilent()
{
    trace(TCSI::Level::Error, "CSewWithKmt: the main drive did not answer, sewing run ended");
    m_driveWatch = nullptr;
    stopRegulation();
    m_states->working.exitState();
    report(&IKMTFootCB::commandFailed);
    m_states->working.enterState();
    m_states->sewingStartStitch.enterState();
    m_states->kmtSewingIdle.enterDefault();
    return eventConsumed;
}

int CSewWithKmt::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const bool done = is(evASLCommandDone::eventId);
    const bool failure = is(evASLCommandFailed::eventId) || is(evASLCommandTimeout::eventId);
    const bool atPosition = is(evASLOnRunToPositionDone::eventId);
    const bool blocked = is(evASLMainDriveBlocked::eventId);
    const bool stopRequest = is(evASLStopSewing::eventId);
    switch (state) {
    case kWorking:
        if (is(evASLDoPrepareTerminate::eventId)) {
            m_runActive = false;
            cancelTimeout(m_driveWatch);
            m_states->working.exitState();
            m_states->terminationPrepared.enterDefault();
            return eventConsumed;
        }
        if (is(OXF::OMTimeoutEventId) && event == m_driveWatch) return driveSilent();
        return 0;
    case kKmtSewingIdle:
        if (!is(evASLDoStart::eventId)) return 0;
        m_states->kmtSewingIdle.exitState();
        sewStartStitch();
        m_states->sewingStartStitches.enterDefault();
        return eventConsumed;
    case kSewingStartStitches:
        if (blocked) {
            m_states->sewingStartStitches.exitState();
            reportSewingDone();
            m_states->kmtSewingIdle.enterDefault();
            return eventConsumed;
        }
        if (atPosition) {
            if (!checkRemainingSecuringStitches()) return eventConsumed;
            m_states->sewingStartStitch.exitState();
            clearInsertSecuringStitches();
            m_states->kmtSewing.enterDefault();
            return eventConsumed;
        }
        if (stopRequest) {
            m_states->sewingStartStitches.exitState();
            doStop();
            m_states->sewingStartStitchStopping.enterDefault();
            if (m_driveWatch == nullptr) watchDrive();
            return eventConsumed;
        }
        return 0;
    case kSewingStartStitchStopping:
        if (blocked || atPosition) {
            m_states->sewingStartStitchStopping.exitState();
            if (blocked) reportSewingDone();
            else reportSewingResult();
            m_states->kmtSewingIdle.enterDefault();
            return eventConsumed;
        }
        return 0;
    case kKmtSewing:
        if (failure) return toState(kKmtSewing, kKMTSewingCancelled);
        return 0;
    case kStartingMeasurement:
    case kSewingActive:
    case kSewingPassive:
        if (blocked && state == kStartingMeasurement) return toState(kKmtSewing, kKmtStoppingSewing);
        if (stopRequest) {
            m_states->of(state).exitState();
            m_remainingSecuringStitches = 0;
            doStop();
            m_states->stopping.enterDefault();
            return eventConsumed;
        }
        if (state == kStartingMeasurement) {
            if (!done) return 0;
            m_states->startingMeasurement.exitState();
            if (m_sensorData != nullptr) m_sensorData->startMeasurement();
            queue(m_sensorData);
            m_states->sewingActive.enterDefault();
            return eventConsumed;
        }
        if (blocked) {
            m_states->kmtSewing.exitState();
            stopRegulation();
            stopMeasurement();
            m_states->kmtStoppingSewing.enterDefault();
            return eventConsumed;
        }
        if (is(evASLSetSecuringStitches::eventId)) {
            m_states->of(state).exitState();
            doStop();
            m_states->stopping.enterDefault();
            return eventConsumed;
        }
        if (done || is(evASLFabricNotMoved::eventId)) {
            queue(m_sensorData);
            const int target = done ? kSewingActive : kSewingPassive;
            if (target == state) return eventConsumed;
            m_states->of(state).exitState();
            m_states->of(target).enterDefault();
            return eventConsumed;
        }
        if (state == kSewingPassive && is(evASLTimeElapsed::eventId)) {
            m_states->sewingPassive.exitState();
            trace(kInfo, "switchOffTime");
            if (!m_mainDriveBlocked) needleUpDirect();
            m_remainingSecuringStitches = 0;
            m_states->stopping.enterDefault();
            return eventConsumed;
        }
        return 0;
    case kStopping:
        if (blocked || atPosition) return toState(kKmtSewing, kKmtStoppingSewing);
        return takeStopResult(*event, "stopping: ");
    case kKmtStoppingSewing: return takeStopResult(*event, "kmtStoppingSewing: ");
    case kWaitingForStopMeasurementExecution:
        if (done || failure) {
            m_stopResult = done ? 1 : is(evASLCommandFailed::eventId) ? 2 : 3;
            return toState(state, kDisablingSecurityCircuit);
        }
        if (stopRequest) return toState(state, kDisablingSecurityCircuit);
        return 0;
    case kSewingSecuringStitches:
        if (blocked) return toState(state, kWaitingForStopMeasurementExecution);
        if (atPosition && !checkRemainingSecuringStitches()) return eventConsumed;
        if (atPosition || stopRequest) return toState(state, kPositioningNeedle);
        return 0;
    case kPositioningNeedle:
        if (blocked || atPosition) return toState(state, kWaitingForStopMeasurementExecution);
        return 0;
    case kDisablingSecurityCircuit:
        if (!atPosition) return 0;
        m_states->kmtStoppingSewing.exitState();
        reportSewingResult();
        m_states->sewingStartStitch.enterState();
        m_states->kmtSewingIdle.enterDefault();
        return eventConsumed;
    case kKMTSewingCancelled:
        if (atPosition) return toState(state, kKmtStoppingSewing);
        return takeStopResult(*event, "KMTSewingCancelled: ");
    case kTerminationPrepared: return eventConsumed;
    default: return 0;
    }
}

}  // namespace ASL
