/*
 * Runs one sewing run as an event-driven statechart. execute stores the client and sends
 * evASLDoStart; drive results, timer ticks and reports of the queued sensor commands are turned
 * into events, and the chart's actions answer them with the next drive move or sensor command. A
 * stop has two independent ends, the needle reaching its position and the stop command's answer,
 * which may come in either order; m_stopResult holds the answer until the drive side is ready. The
 * runner and the three sensor commands must be set before the first run, because queue checks for
 * them.
 */
#include "machine/ASL/CSewWithKmt.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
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
    // When this returns false the output is left untouched, so doStop keeps its own default or the
    // value from an earlier stop.
    const MMU::CRcPtrConst<PARI::CParameter> parameter = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (parameter.isNull()) return false;
    const PARI::CVariant* variant = parameter->getValue(PARI::CParameter::Temp, true);
    if (variant == nullptr || !variant->isScalar()) return false;
    value = variant->getBool();
    return true;
}

}  // namespace

// The statechart as its rows; terminationPrepared takes every event (TAslReactive).
struct CSewWithKmt::CChart : OXF::OMChartOf<CSewWithKmt, CChart> {
    using Trigger = OXF::OMTrigger<S>;

    // Each row gives a state and its parent, in the same order as the State enum. Nesting matters
    // for the transitions: a row on kWorking or kKmtSewing also serves the states inside it.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWorking,                            kRoot},
        {kSewingStartStitch,                  kWorking},
        {kKmtSewingIdle,                      kSewingStartStitch},
        {kSewingStartStitches,                kSewingStartStitch},
        {kSewingStartStitchStopping,          kSewingStartStitch},
        {kKmtSewing,                          kWorking},
        {kStartingMeasurement,                kKmtSewing},
        {kSewingActive,                       kKmtSewing},
        {kSewingPassive,                      kKmtSewing},
        {kStopping,                           kKmtSewing},
        {kKmtStoppingSewing,                  kWorking},
        {kWaitingForStopMeasurementExecution, kKmtStoppingSewing},
        {kSewingSecuringStitches,             kKmtStoppingSewing},
        {kPositioningNeedle,                  kKmtStoppingSewing},
        {kDisablingSecurityCircuit,           kKmtStoppingSewing},
        {kKMTSewingCancelled,                 kWorking},
        {kTerminationPrepared,                kRoot},
    };
    // Only kSewingPassive has an exit action: it ends the switch-off timer started on entry, so
    // that a timer from one pause in the fabric's movement cannot run on into active sewing.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                              entry                                 exit
        {kSewingStartStitch,                  &S::enterSewingStartStitch,           {}},
        {kKmtSewingIdle,                      &S::enterKmtSewingIdle,               {}},
        {kSewingStartStitches,                &S::enterSewingStartStitches,         {}},
        {kSewingStartStitchStopping,          &S::enterSewingStartStitchStopping,   {}},
        {kKmtSewing,                          &S::enterKmtSewing,                   {}},
        {kStartingMeasurement,                &S::enterStartingMeasurement,         {}},
        {kSewingActive,                       &S::enterSewingActive,                {}},
        {kSewingPassive,                      &S::enterSewingPassive,               &S::stop},
        {kStopping,                           &S::enterStopping,                    {}},
        {kKmtStoppingSewing,                  &S::enterKmtStoppingSewing,           {}},
        {kWaitingForStopMeasurementExecution, &S::enterWaitingForStopMeasurement,   {}},
        {kSewingSecuringStitches,             &S::enterSewingSecuringStitches,      {}},
        {kPositioningNeedle,                  &S::enterPositioningNeedle,           {}},
        {kDisablingSecurityCircuit,           &S::enterDisablingSecurityCircuit,    {}},
        {kKMTSewingCancelled,                 &S::enterKmtSewingCancelled,          {}},
    };
    static constexpr std::int16_t done = evASLCommandDone::eventId;
    static constexpr std::int16_t atPosition = evASLOnRunToPositionDone::eventId;
    static constexpr std::int16_t blocked = evASLMainDriveBlocked::eventId;
    static constexpr std::int16_t stopRequest = evASLStopSewing::eventId;
    static constexpr Trigger failure{evASLCommandFailed::eventId, evASLCommandTimeout::eventId};
    static constexpr Trigger stopResult{done, evASLCommandFailed::eventId, evASLCommandTimeout::eventId};
    // For one trigger the guarded row stands before its unguarded fallback, and an inner state's
    // row goes before that of an enclosing state: in kStopping a failed stop command is noted,
    // while the same event elsewhere in kKmtSewing cancels the run. The guard
    // sewsNextSecuringStitch itself sends a move. With 4 securing stitches pending, the start
    // stitch leaves 3, three position reports each sew one more, and the next report finds 0 and
    // goes on to kKmtSewing. OMStay in kSewingPassive keeps the switch-off timer running; entering
    // the state again would restart it with each not-moved report.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                             trigger                            guard                           actions                                          target
        {kWorking,                            evASLDoPrepareTerminate::eventId,  {},                             &S::endRun,                                      kTerminationPrepared},
        {kWorking,                            &S::m_driveWatch,                  {},                             &S::failSilentDrive,                             kKmtSewingIdle},
        {kKmtStoppingSewing,                  OXF::OMDefault,                    &S::stopsWithoutSecuringStitch, {},                                              kWaitingForStopMeasurementExecution},
        {kKmtStoppingSewing,                  OXF::OMDefault,                    {},                             {},                                              kSewingSecuringStitches},
        {kKmtSewingIdle,                      evASLDoStart::eventId,             {},                             &S::sewStartStitch,                              kSewingStartStitches},
        {kSewingStartStitches,                blocked,                           {},                             &S::reportSewingDone,                            kKmtSewingIdle},
        {kSewingStartStitches,                atPosition,                        &S::sewsNextSecuringStitch,     {},                                              OXF::OMStay},
        {kSewingStartStitches,                atPosition,                        {},                             &S::clearInsertSecuringStitches,                 kKmtSewing},
        {kSewingStartStitches,                stopRequest,                       {},                             {&S::doStop, &S::watchDriveIfIdle},              kSewingStartStitchStopping},
        {kSewingStartStitchStopping,          blocked,                           {},                             &S::reportSewingDone,                            kKmtSewingIdle},
        {kSewingStartStitchStopping,          atPosition,                        {},                             &S::reportSewingResult,                          kKmtSewingIdle},
        {kKmtSewing,                          failure,                           {},                             {},                                              kKMTSewingCancelled},
        {kStartingMeasurement,                blocked,                           {},                             {},                                              kKmtStoppingSewing},
        {OXF::OMSources{kStartingMeasurement, kSewingActive, kSewingPassive}, stopRequest, {},               {&S::clearRemainingSecuringStitches, &S::doStop}, kStopping},
        {kStartingMeasurement,                done,                              {},                             &S::startSensorData,                             kSewingActive},
        {OXF::OMSources{kSewingActive, kSewingPassive}, blocked,                 {},                             {&S::stopRegulation, &S::stopMeasurement},       kKmtStoppingSewing},
        {OXF::OMSources{kSewingActive, kSewingPassive}, evASLSetSecuringStitches::eventId, {},               &S::doStop,                                      kStopping},
        {kSewingActive,                       done,                              {},                             &S::queueSensorData,                             OXF::OMStay},
        {kSewingActive,                       evASLFabricNotMoved::eventId,      {},                             &S::queueSensorData,                             kSewingPassive},
        {kSewingPassive,                      done,                              {},                             &S::queueSensorData,                             kSewingActive},
        {kSewingPassive,                      evASLFabricNotMoved::eventId,      {},                             &S::queueSensorData,                             OXF::OMStay},
        {kSewingPassive,                      evASLTimeElapsed::eventId,         {},                             &S::endSwitchOffTime,                            kStopping},
        {kStopping,                           {blocked, atPosition},             {},                             {},                                              kKmtStoppingSewing},
        {kStopping,                           stopResult,                        {},                             &S::noteStopResult,                              OXF::OMStay},
        {kKmtStoppingSewing,                  stopResult,                        {},                             &S::noteStopResult,                              OXF::OMStay},
        {kWaitingForStopMeasurementExecution, stopResult,                        {},                             &S::keepStopResult,                              kDisablingSecurityCircuit},
        {kWaitingForStopMeasurementExecution, stopRequest,                       {},                             {},                                              kDisablingSecurityCircuit},
        {kSewingSecuringStitches,             blocked,                           {},                             {},                                              kWaitingForStopMeasurementExecution},
        {kSewingSecuringStitches,             atPosition,                        &S::sewsNextSecuringStitch,     {},                                              OXF::OMStay},
        {kSewingSecuringStitches,             {atPosition, stopRequest},         {},                             {},                                              kPositioningNeedle},
        {kPositioningNeedle,                  {blocked, atPosition},             {},                             {},                                              kWaitingForStopMeasurementExecution},
        {kDisablingSecurityCircuit,           atPosition,                        {},                             &S::reportSewingResult,                          kKmtSewingIdle},
        {kKMTSewingCancelled,                 atPosition,                        {},                             {},                                              kKmtStoppingSewing},
        {kKMTSewingCancelled,                 stopResult,                        {},                             &S::noteStopResult,                              OXF::OMStay},
    };
};

CSewWithKmt::CSewWithKmt(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : TAslReactive(thread), CKmtCommand(reader, writer)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

CSewWithKmt::~CSewWithKmt()
{
    // A watch still running must not outlive the object it reports to.
    cancelTimeout(m_driveWatch);
}

void CSewWithKmt::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "KMT_SWITCH_OFF_TIME", m_switchOffTime);
    SERI::stream(c, "KMT_NUMBER_OF_SECURING_STITCHES", m_numberOfSecuringStitches);
    SERI::stream(c, "KMT_SEW_SECURING_STITCH_SPEED", m_securingStitchSpeed);
    SERI::stream(c, "START_STITCH_SPEED", m_startStitchSpeed);
    // The limit is applied after the value has been streamed, so a stored 700000 becomes 655350
    // before enterSewingPassive can hand it to the timer.
    if (m_switchOffTime > kMaxSwitchOffTimeMs) {
        trace(TCSI::Level::Error, "CSewWithKmt: KMT_SWITCH_OFF_TIME ", m_switchOffTime, " too long, ", kMaxSwitchOffTimeMs, " used");
        m_switchOffTime = kMaxSwitchOffTimeMs;
    }
}

// --- operations -------------------------------------------------------------------------------

void CSewWithKmt::stopSewing()
{
    sendOrFail(new evASLStopSewing);
}

void CSewWithKmt::stopSewingPresserFootUp()
{
    // Set before the event is sent, so that doStop already sees it when the chart handles the
    // stop. It stays set until the next execute.
    m_presserFootUp = true;
    sendOrFail(new evASLStopSewing);
}

void CSewWithKmt::setSecuringStitches(bool insert)
{
    // Withdrawing the request only clears the count: a stitch already under way is finished, and
    // the next position report finds nothing left to sew.
    if (!insert) {
        m_remainingSecuringStitches = 0;
        return;
    }
    // The count is set before the event, since the stop it causes reads it on entering
    // kKmtStoppingSewing. The event has rows only in kSewingActive and kSewingPassive; at other
    // times just the count takes effect, for instance on the start stitch of the next run.
    m_remainingSecuringStitches = m_numberOfSecuringStitches;
    sendOrFail(new evASLSetSecuringStitches);
}

void CSewWithKmt::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    trace(kInfo, "CSewWithKmt: execute");
    store(client, executor);
    // Clears what the previous run left behind. m_remainingSecuringStitches is deliberately not
    // among these, because securing stitches may be requested before the start and sewStartStitch
    // counts the first of them. All of this must be in place before evASLDoStart goes out.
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
    // The run queues only the start, data and stop commands of the measurement, and this report is
    // not expected from them; the same holds for pageSizeIs.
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
    // The cast through unsigned char keeps a mode above 0x7F from becoming negative where char is
    // signed.
    sendOrFail(new evASLModeIs(static_cast<unsigned char>(mode)));
}

void CSewWithKmt::pageSizeIs(std::int32_t)
{
    QEL_ASSERT(false);
}

// --- the drive and the timers -----------------------------------------------------------------

bool CSewWithKmt::isOurs(const UMSI::CMsgUMSResult& result) const
{
    // Zero means that no move is awaited, so results that arrive after the awaited one or after
    // the report are not taken for an answer.
    if (m_pendingMove == 0) return false;
    // Example for a fast move with m_pendingMove 0xFFFFFFFE: result 1 gives a difference of 3 and
    // counts, though the number has wrapped; result 0xFFFFFFFD gives -1 and does not. For a plain
    // move only the equal number counts.
    const auto id = static_cast<std::uint32_t>(result.getId());
    // Serial numbers wrap: a later number is one less than half the range ahead.
    return id == m_pendingMove || (m_pendingFast && static_cast<std::int32_t>(id - m_pendingMove) > 0);
}

void CSewWithKmt::receive(const UMSI::CMsgUMSResult& result)
{
    // State 1 needs no reaction, 0 is a move carried out, and -1 goes on to the Reason below.
    switch (result.getState()) {
    case 1: return;
    case 0:
        if (!isOurs(result)) return;
        // Cleared before the event is sent, because after a fast move further results with later
        // numbers would also pass isOurs and raise a second position event for the same move.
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
    // Set here and not in the chart, so that a stop handled before the blocked event already knows
    // that the drive is blocked and sends no move. It holds until the next execute.
    m_mainDriveBlocked = true;
    sendOrFail(new evASLMainDriveBlocked);
}

void CSewWithKmt::receive(const MSGI::CMsgTimer&)
{
    sendOrFail(new evASLTimeElapsed);
}

bool CSewWithKmt::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Other timeouts belong to the base class. For the watch the pointer is dropped, otherwise
    // cancelTimeout or watchDriveIfIdle would work with a timeout that no longer exists.
    if (timeout != m_driveWatch) return OMReactive::onTimeoutDestroyed(timeout);
    m_driveWatch = nullptr;
    return true;
}

void CSewWithKmt::watchDrive()
{
    // Restarting gives each move the full 10 seconds, so four securing stitches have 10 seconds
    // each and not together. Outside a run nothing is scheduled, because no client waits for the
    // answer.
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
    // The new serial number replaces the one awaited so far. When a stop interrupts a securing
    // stitch, the late result of that stitch therefore no longer counts as the needle having
    // reached its stop position.
    m_pendingMove = UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender::send(std::string(window), softStop, direction, rotations, speed);
    m_pendingFast = false;
    watchDrive();
}

// Sends the first move of the run as a fast move, which isOurs must know in order to accept later
// numbers. The start stitch serves as the first securing stitch when some are pending: 4 become 3,
// while 0 stays 0 and does not wrap.
void CSewWithKmt::sewStartStitch()
{
    m_pendingMove = UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender::send(
        std::string(kNeedleStopTop), true, std::int32_t(1), std::uint32_t(1), m_startStitchSpeed, std::string(kNeedlePositionUp),
        std::uint32_t(100));
    m_pendingFast = true;
    watchDrive();
    if (m_remainingSecuringStitches > 0) --m_remainingSecuringStitches;
}

// Returns true when no stitch is left; otherwise it sends the move for one stitch, counts it and
// returns false. Since each call with a count above 0 turns the needle, the chart must evaluate it
// just once for each position report.
bool CSewWithKmt::checkRemainingSecuringStitches()
{
    trace(kInfo, "checkRemainingSecuringStitches");
    if (m_remainingSecuringStitches == 0) return true;
    move(kOneShot, true, 1, 1, m_securingStitchSpeed);
    --m_remainingSecuringStitches;
    return false;
}

// Switches the insert request off by sending the parameter as false and drops the count with it,
// so that the setting and the chart agree that no securing stitch is pending. This happens after
// the start stitches and again when the run waits for its stop result.
void CSewWithKmt::clearInsertSecuringStitches()
{
    auto* parameter = new PARI::CParameter(kInsertSecuringStitches, new PARI::CVariant(false));
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(parameter));
    m_remainingSecuringStitches = 0;
}

// Sends the move to the stop position. The threader is checked first, then the presser foot, and
// both bring the needle up directly; after them the announced stop position decides. If parameter
// 260 is announced as true, m_needleStopDown becomes false and the top window is used; if it was
// not announced, the last known choice stays, which is down at first. A blocked drive gets no
// move, so callers that wait for an answer need watchDriveIfIdle as well.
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
    // The order matters: waiting commands are removed before the stop command is queued, otherwise
    // it would be removed with them. The result is reset as well, so that a value other than 0
    // belongs to the stop phase.
    m_runner->deleteLastCommands();
    m_stopResult = 0;
    queue(m_stopMeasurement);
}

void CSewWithKmt::stopRegulation()
{
    if (m_sensorData != nullptr) m_sensorData->stopMeasurement();
}

// Ends the run for the client. The run is marked inactive and the watch cancelled before the
// client is told, so no late timeout can report a second time; finish comes last, after the client
// has its verdict.
void CSewWithKmt::report(Verdict verdict)
{
    m_runActive = false;
    m_pendingMove = 0;
    cancelTimeout(m_driveWatch);
    if (m_client != nullptr) {
        switch (verdict) {
        case Verdict::done: m_client->commandDone(); break;
        case Verdict::failed: m_client->commandFailed(); break;
        case Verdict::timeout: m_client->commandTimeout(); break;
        }
    }
    finish();
}

void CSewWithKmt::reportSewingResult()
{
    // Zero means that no stop command has answered, as when the run was stopped during its start
    // stitches: the measurement had not begun, so the run counts as done.
    switch (m_stopResult) {
    case 0:
        trace(kInfo, "stoppedSewingWithKmt in SewingStartStitch");
        report(Verdict::done);
        break;
    case 1:
        trace(kInfo, "stoppedSewingWithKmt CommandDone");
        report(Verdict::done);
        break;
    case 2:
        trace(TCSI::Level::Error, "KMT-Command execution command CSewWithKmt failed.");
        report(Verdict::failed);
        break;
    case 3:
        trace(TCSI::Level::Error, "KMT-Command execution command CSewWithKmt failed: Command Timeout.");
        report(Verdict::timeout);
        break;
    default: QEL_ASSERT(false);
    }
}

// Used when the drive blocks during the start stitches. No measurement is running yet, so there is
// no stop result to wait for, and the client gets done even though the drive is blocked.
void CSewWithKmt::reportSewingDone()
{
    trace(kInfo, "stoppedSewingWithKmt CommandDone");
    report(Verdict::done);
}

// --- states -----------------------------------------------------------------------------------

void CSewWithKmt::enterSewingStartStitch()
{
    trace(kInfo, "sewingStartStitch");
}

void CSewWithKmt::enterKmtSewingIdle()
{
    trace(kInfo, "sewingStartStitch::kmtSewingIdle (disabling safety circuit)");
    // The rows leading here from a run have reported first, so m_runActive is already false and
    // this move goes out without a drive watch.
    releaseDrive();
}

void CSewWithKmt::enterSewingStartStitches()
{
    trace(kInfo, "sewingStartStitch::sewingStartStitches");
}

void CSewWithKmt::enterSewingStartStitchStopping()
{
    trace(kInfo, "sewingStartStitch::stopping");
}

void CSewWithKmt::enterKmtSewing()
{
    trace(kInfo, "kmtSewing");
    // From here the chart waits for the sensor foot and not for a drive move. A watch left over
    // from the start stitch would end a normal run after 10 seconds.
    cancelTimeout(m_driveWatch);
    queue(m_startMeasurement);
}

void CSewWithKmt::enterStartingMeasurement()
{
    trace(kInfo, "kmtSewing::startingMeasurement");
}

void CSewWithKmt::enterSewingActive()
{
    trace(kInfo, "kmtSewing::sewingActive");
}

void CSewWithKmt::enterSewingPassive()
{
    trace(kInfo, "kmtSewing::sewingPassive");
    // The lower bound turns a configured 0 into a 10 ms timer. The time counts from the first
    // report that the fabric is not moving; if it moves again, leaving the state stops the timer.
    startOnce(std::max<std::uint32_t>(m_switchOffTime, 10));
}

void CSewWithKmt::enterStopping()
{
    trace(kInfo, "kmtSewing::stopping");
    // The stop move was already sent by the transition's actions. Regulation ends before the stop
    // command is queued, and the watch covers the case that a blocked drive was sent no move.
    stopRegulation();
    stopMeasurement();
    watchDriveIfIdle();
}

void CSewWithKmt::enterKmtStoppingSewing()
{
    trace(kInfo, "State: kmtStoppingSewing");
}

void CSewWithKmt::enterWaitingForStopMeasurement()
{
    trace(kInfo, "waitingForStopMeasurementExecution");
    // What is missing now is the stop command's answer and not the drive's, so the watch ends.
    cancelTimeout(m_driveWatch);
    clearInsertSecuringStitches();
    // The answer may have come while the needle was still moving and been kept by noteStopResult.
    // No further one will follow, so the chart sends itself a stop request, which has a row from
    // here to kDisablingSecurityCircuit.
    if (m_stopResult != 0) sendOrFail(new evASLStopSewing);
}

void CSewWithKmt::enterSewingSecuringStitches()
{
    trace(kInfo, "sewingSecuringStitches");
}

void CSewWithKmt::enterPositioningNeedle()
{
    trace(kInfo, "positioningNeedle");
    // Securing stitches end at the one-shot window, so the needle still needs its own move to the
    // stop position.
    doStop();
    watchDriveIfIdle();
}

void CSewWithKmt::enterDisablingSecurityCircuit()
{
    trace(kInfo, "disablingSecurityCircuit");
    // The end of this move triggers the report. The run is still active, so the move is watched,
    // and a drive that stays silent ends the run as failed.
    releaseDrive();
}

void CSewWithKmt::enterKmtSewingCancelled()
{
    trace(kInfo, "KMTSewingCancelled");
    // Here the entry itself sends the stop move, because the failure row has no actions; the rest
    // is the same as in enterStopping.
    doStop();
    stopRegulation();
    stopMeasurement();
    watchDriveIfIdle();
}

void CSewWithKmt::watchDriveIfIdle()
{
    // A watch already started by a move is left alone, so its time is not extended. Without one, a
    // state whose doStop sent nothing would have no time limit.
    if (m_driveWatch == nullptr) watchDrive();
}

// Used for termination: unlike report, it tells the client nothing and does not finish the
// command.
void CSewWithKmt::endRun()
{
    m_runActive = false;
    cancelTimeout(m_driveWatch);
}

// The drive did not answer the move the chart waits for: the run ends as failed.
void CSewWithKmt::failSilentDrive()
{
    trace(TCSI::Level::Error, "CSewWithKmt: the main drive did not answer, sewing run ended");
    // This timeout is the event being handled, so the pointer is cleared before report would
    // cancel it.
    m_driveWatch = nullptr;
    stopRegulation();
    report(Verdict::failed);
}

void CSewWithKmt::startSensorData()
{
    // The sensor-data object is switched to measuring before its command is queued for the first
    // time.
    if (m_sensorData != nullptr) m_sensorData->startMeasurement();
    queue(m_sensorData);
}

void CSewWithKmt::queueSensorData()
{
    // Each data result queues the command again, which keeps the measurement going. The loop ends
    // by itself once the chart leaves the active and passive states, as no other row queues it.
    queue(m_sensorData);
}

void CSewWithKmt::endSwitchOffTime()
{
    trace(kInfo, "switchOffTime");
    // Goes straight to the top and bypasses doStop, so the configured stop position has no
    // influence here. The count is cleared to keep securing stitches from being sewn after a
    // pause.
    if (!m_mainDriveBlocked) needleUpDirect();
    m_remainingSecuringStitches = 0;
}

std::int32_t CSewWithKmt::stopResultOf(const OXF::IOxfEvent& event)
{
    if (event.isTypeOf(evASLCommandDone::eventId)) return 1;
    // Anything that is neither done nor failed is read as a timeout, so this is meant for rows
    // triggered by stopResult, which admits just these three events.
    return event.isTypeOf(evASLCommandFailed::eventId) ? 2 : 3;
}

void CSewWithKmt::keepStopResult()
{
    m_stopResult = stopResultOf(*getCurrentEvent());
}

// A stop-measurement report taken inside a state: stopResult and a trace.
void CSewWithKmt::noteStopResult()
{
    // Stored first, because the result selects the text below: 1 to 3 become index 0 to 2, so a
    // failed stop, 2, gives "CStopMeasurement Failed".
    keepStopResult();
    const char* prefix = isIn(kStopping) ? "stopping: " : isIn(kKMTSewingCancelled) ? "KMTSewingCancelled: " : "kmtStoppingSewing: ";
    static constexpr const char* kVerdicts[] = {"CStopMeasurement Done", "CStopMeasurement Failed", "CStopMeasurement Timeout"};
    trace(kInfo, prefix, kVerdicts[m_stopResult - 1]);
}

}  // namespace ASL
