/*
 * Runs the sensor test as a statechart: public calls and the reports of the LED and XY commands
 * become events, and the transition rows choose the next action. An action queues one command on
 * the second runner, and that command's report is the event that moves the chart on, so readings
 * alternate between kGettingXYData and the timer of kWaiting. Each reading passes through
 * takeXYData, computeXY and publishResults, which share the sums, the direction and the last
 * announced values. execute() opens a run by setting m_runActive, and the two report methods close
 * it; runner, commands and versions have to be set before a test is started.
 */
#include "machine/ASL/CTestKmtSensor.h"

#include <cmath>

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CCommandRunner.h"
#include "machine/ASL/CKmtVersions.h"
#include "machine/ASL/KmtCommands.h"
#include "machine/ASL/TraceChannel.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/Serialize.h"

namespace ASL {

namespace {

// Level of the test's progress messages; an LED that cannot be switched on and a failed test are
// traced as errors instead.
constexpr auto kTestInfo = TCSI::Level::Info;
constexpr double kPi = 3.1415926535;

// The angle whose tangent is ratio, in degrees between -90 and 90: degrees(1) is 45, degrees(-1)
// is -45. A ratio cannot tell opposite directions apart, so computeXY adds the half circle itself.
double degrees(double ratio)
{
    return std::atan(ratio) * 360 / (2 * kPi);
}

}  // namespace

// The statechart as its rows; terminationPrepared takes every event (TAslReactive).
struct CTestKmtSensor::CChart : OXF::OMChartOf<CTestKmtSensor, CChart> {
    using Trigger = OXF::OMTrigger<S>;

    // Each row names a state and its parent. An event that an inner state has no row for is left
    // to the rows of its parents, which is how the running and stopping states share the failure
    // rows of kSettingLed and kCheckingLedOn.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWorking,               kRoot},
        {kTestKmtSensorIdle,     kWorking},
        {kIdle,                  kTestKmtSensorIdle},
        {kSendingCommandFailed,  kTestKmtSensorIdle},
        {kSwitchingLedOn,        kWorking},
        {kSettingLed,            kSwitchingLedOn},
        {kSettingLedRunning,     kSettingLed},
        {kSettingLedStopping,    kSettingLed},
        {kCheckingLedOn,         kSwitchingLedOn},
        {kCheckingLedOnRunning,  kCheckingLedOn},
        {kCheckingLedOnStopping, kCheckingLedOn},
        {kTestRunning,           kWorking},
        {kGettingXYData,         kTestRunning},
        {kWaiting,               kTestRunning},
        {kWaitForCmdExecution,   kTestRunning},
        {kSwitchingLedOff,       kWorking},
        {kResettingLed,          kSwitchingLedOff},
        {kCheckingLedOff,        kSwitchingLedOff},
        {kTerminationPrepared,   kRoot},
    };
    // Most entries only trace. Those with an effect are kTestKmtSensorIdle, which clears the test
    // flag, kSendingCommandFailed, which reports, and kWaiting, which starts the timer and has the
    // only exit action.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state               entry                           exit
        {kTestKmtSensorIdle,   &S::enterTestKmtSensorIdle,     {}},
        {kSendingCommandFailed, &S::enterSendingCommandFailed, {}},
        {kSwitchingLedOn,      &S::enterSwitchingLedOn,        {}},
        {kSettingLed,          &S::enterSettingLed,            {}},
        {kCheckingLedOn,       &S::enterCheckingLedOn,         {}},
        {kTestRunning,         &S::enterTestRunning,           {}},
        {kGettingXYData,       &S::enterGettingXYData,         {}},
        {kWaiting,             &S::enterWaiting,               &S::cancelWaiting},
        {kWaitForCmdExecution, &S::enterWaitForCmdExecution,   {}},
        {kSwitchingLedOff,     &S::enterSwitchingLedOff,       {}},
        {kResettingLed,        &S::enterResettingLed,          {}},
        {kCheckingLedOff,      &S::enterCheckingLedOff,        {}},
    };
    static constexpr std::int16_t done = evASLCommandDone::eventId;
    static constexpr std::int16_t failed = evASLCommandFailed::eventId;
    static constexpr std::int16_t stop = evASLDoStopTestKmtSensor::eventId;
    static constexpr std::int16_t led = evASLLedIsOn::eventId;
    static constexpr std::int16_t xyData = evASLxyDataIs::eventId;
    // Matches either event, so a row with this trigger treats a failed command and a timed-out one
    // alike.
    static constexpr Trigger failure{failed, evASLCommandTimeout::eventId};
    // Where a source has two rows for one trigger, the guarded row stands first and the unguarded
    // one is the fallback: an LED read back as on leads to kTestRunning, otherwise it is set
    // again. A stop that arrives while a command is under way is only remembered, by moving to
    // kSettingLedStopping, kCheckingLedOnStopping or kWaitForCmdExecution; the LED is switched off
    // once that command has answered. In kWaiting no command is out, so a stop switches off at
    // once.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source              trigger                           guard             actions                   target
        {kSwitchingLedOn,      OXF::OMDefault,                   {},               &S::startSwitchingOn,     kSettingLed},
        {kTestRunning,         OXF::OMDefault,                   {},               &S::startReading,         kGettingXYData},
        {kWorking,             evASLDoPrepareTerminate::eventId, {},               &S::endRun,               kTerminationPrepared},
        {kTestKmtSensorIdle,   evASLDoStart::eventId,            {},               &S::noteTestActive,       kSwitchingLedOn},
        // A command executing without a test ends now; once reported, nothing more is told.
        {kTestKmtSensorIdle,   stop,                             {},               &S::endRunningCommand,    OXF::OMStay},
        {kTestKmtSensorIdle,   failure,                          &S::isRunActive,  {},                       kSendingCommandFailed},
        {kTestKmtSensorIdle,   failure,                          {},               {},                       OXF::OMStay},
        {kSettingLedRunning,   stop,                             {},               {},                       kSettingLedStopping},
        {kSettingLedStopping,  done,                             {},               &S::startSwitchingOff,    kSwitchingLedOff},
        {kSettingLed,          done,                             {},               &S::getLed,               kCheckingLedOn},
        {kSettingLed,          failure,                          {},               {},                       kSendingCommandFailed},
        {kCheckingLedOnRunning, stop,                            {},               {},                       kCheckingLedOnStopping},
        {kCheckingLedOnStopping, led,                            {},               &S::startSwitchingOff,    kSwitchingLedOff},
        {kCheckingLedOn,       led,                              &S::isLedOn,      {},                       kTestRunning},
        {kCheckingLedOn,       led,                              {},               &S::switchLedOn,          kSettingLed},
        {kCheckingLedOn,       failure,                          {},               {},                       kSendingCommandFailed},
        {kTestRunning,         evASLCommandTimeout::eventId,     {},               {},                       kSendingCommandFailed},
        {kTestRunning,         evASLDoStart::eventId,            {},               {},                       kSwitchingLedOn},
        {kGettingXYData,       xyData,                           {},               &S::takeXYData,           kWaiting},
        {kGettingXYData,       stop,                             {},               {},                       kWaitForCmdExecution},
        {kGettingXYData,       failure,                          {},               {},                       kSendingCommandFailed},
        {kWaiting,             &S::m_waiting,                    {},               &S::getXYData,            kGettingXYData},
        {kWaiting,             stop,                             {},               &S::startSwitchingOff,    kSwitchingLedOff},
        {kWaiting,             failure,                          {},               {},                       kSendingCommandFailed},
        {kWaitForCmdExecution, xyData,                           {},               &S::startSwitchingOff,    kSwitchingLedOff},
        {kWaitForCmdExecution, failed,                           {},               {},                       kSendingCommandFailed},
        {kResettingLed,        done,                             {},               &S::getLed,               kCheckingLedOff},
        {kResettingLed,        failure,                          {},               {},                       kSendingCommandFailed},
        {kCheckingLedOff,      led,                              &S::isLedOn,      &S::switchLedOff,         kResettingLed},
        {kCheckingLedOff,      led,                              {},               &S::sendCommandDone,      kTestKmtSensorIdle},
        {kCheckingLedOff,      failure,                          {},               {},                       kSendingCommandFailed},
    };
};

CTestKmtSensor::CTestKmtSensor(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : TAslReactive(thread), CKmtCommand(reader, writer)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

// The object may go while kWaiting still has its timer pending, so the timer is cancelled here as
// well as in the exit action.
CTestKmtSensor::~CTestKmtSensor()
{
    cancelTimeout(m_waiting);
}

// Four values are stored, all for sensor 0. Those of sensor 1 are derived after streaming, so that
// they follow what was just read: SIGN_X 1 gives sensor 1 the sign -1, while the angle is the same
// for both.
void CTestKmtSensor::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "KMT_GETXYDATA_TIME", m_xyDataTime);
    SERI::stream(c, "KMT_ANGLE", m_angle[0]);
    SERI::stream(c, "SIGN_X", m_signX[0]);
    SERI::stream(c, "SIGN_Y", m_signY[0]);
    m_angle[1] = m_angle[0];
    m_signX[1] = -m_signX[0];
    m_signY[1] = -m_signY[0];
}

// Turns a sensor number into an array index; 0 and 1 are the valid numbers, any other is a failed
// check.
std::size_t CTestKmtSensor::index(std::int32_t sensor)
{
    QEL_ASSERT(sensor == 0 || sensor == 1);
    return static_cast<std::size_t>(sensor);
}

// --- operations -------------------------------------------------------------------------------

void CTestKmtSensor::startTest()
{
    // Makes the next published reading start from zero. The flag outlasts readings taken while
    // results are disabled, because publishResults returns before it looks at it.
    m_firstMeasurement = true;
    sendOrFail(new evASLDoStart);
}

// The token is moved into the event and so lives at least as long as the event does; no action
// here reads it.
void CTestKmtSensor::stopTest(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoStopTestKmtSensor(std::move(token)));
}

// Client and run flag are set before the event goes out, so that whatever handles it finds the run
// open. The idle states have no row for the done event, so a run begun there stays open until a
// test ends, or until a stop or failure arrives in idle.
void CTestKmtSensor::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    m_runActive = true;
    sendOrFail(new evASLCommandDone);
}

// The report does not say which command ended; the current state does. In kSettingLed and
// kResettingLed it means the LED was set and can be read back. This works because the commands are
// queued one at a time.
void CTestKmtSensor::commandDone()
{
    sendOrFail(new evASLCommandDone);
}

// Takes the same way through the chart as the failure that switchLed raises when its attempts are
// used up.
void CTestKmtSensor::commandFailed()
{
    sendOrFail(new evASLCommandFailed);
}

void CTestKmtSensor::commandTimeout()
{
    sendOrFail(new evASLCommandTimeout);
}

void CTestKmtSensor::ledIsOn(std::int32_t state)
{
    // Only a state of 1 counts as on; every other value is taken as off and leads to another
    // attempt while switching on.
    sendOrFail(new evASLLedIsOn(state == 1));
}

void CTestKmtSensor::xyDataIs(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    sendOrFail(new evASLxyDataIs(x0, y0, x1, y1));
}

// The framework has destroyed a timer. If it is the one of kWaiting, the pointer is dropped so
// that a later cancelWaiting or the destructor does not reach for a dead timer; others go to the
// base class.
bool CTestKmtSensor::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_waiting) return OMReactive::onTimeoutDestroyed(timeout);
    m_waiting = nullptr;
    return true;
}

// --- actions ----------------------------------------------------------------------------------

void CTestKmtSensor::queue(CKmtCommand* command)
{
    QEL_ASSERT(m_runner != nullptr && command != nullptr);
    m_runner->addCommand(command, this);
}

// Queues one set command, or raises a failure when the attempts are spent. The counter runs from 0
// to 4 for the five commands; if the fifth read-back still shows the wrong state, the sixth call
// finds 5 and sends evASLCommandFailed, which the failure row of kSettingLed or kResettingLed
// turns into the failure report.
void CTestKmtSensor::switchLed(bool on)
{
    if (m_ledAttempts < kMaxLedAttempts) {
        // The same command object serves both directions, so the wanted state is set before it is
        // queued.
        CSetLed::setLed(on);
        queue(m_setLed);
        ++m_ledAttempts;
        return;
    }
    if (on) trace(TCSI::Level::Error, "cannot switch KMT-Foot-LED on");
    else trace(kTestInfo, "cannot switch KMT-Foot-LED off");
    sendOrFail(new evASLCommandFailed);
}

void CTestKmtSensor::getLed()
{
    queue(m_getLed);
}

void CTestKmtSensor::getXYData()
{
    trace(kTestInfo, "getXYData");
    queue(m_getXYData);
}

// Runs when reading starts and again at the first published reading. Emptying the last announced
// values matters as much as clearing the sums: an empty optional differs from any number, so the
// next publishResults announces even a zero.
void CTestKmtSensor::resetResults()
{
    for (std::size_t i = 0; i < 2; ++i) {
        m_xSum[i] = 0.0;
        m_ySum[i] = 0.0;
        m_beta[i] = 0.0;
        m_lastX[i].reset();
        m_lastY[i].reset();
        m_lastBeta[i].reset();
    }
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    // Without a bus manager or a bus the response is left out and the test goes on.
    if (MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr) {
        bus->send(new MSBI::CMsgSrcResponse(MSBI::CMsgSrcResponse::eTestRunning));
    }
}

// Scales the increments to a movement, turns it by the mounting angle, applies the sensor's signs
// and adds the result to the sums. With angle 0, both signs 1, resolution 1 and increments 3 and
// 4, dx is 3 and dy is -4; degrees gives -53.13 and the direction becomes 306.87.
void CTestKmtSensor::computeXY(std::int32_t sensor, std::int32_t xIncrements, std::int32_t yIncrements)
{
    const std::size_t i = index(sensor);
    const double alpha = m_angle[i] * 2 * kPi / 360;
    trace(kTestInfo, "xIncrements= ", xIncrements);
    trace(kTestInfo, "yIncrements= ", yIncrements);
    // Without versions the resolution is 0, so the reading counts as no movement.
    const double resolutionX = m_versions != nullptr ? m_versions->getResolutionX(sensor) : 0.0;
    const double resolutionY = m_versions != nullptr ? m_versions->getResolutionY(sensor) : 0.0;
    m_x[i] = resolutionX * xIncrements;
    m_y[i] = resolutionY * yIncrements;
    const double dx = m_signX[i] * (m_x[i] * std::cos(alpha) - m_y[i] * std::sin(alpha));
    const double dy = m_signY[i] * -(m_x[i] * std::sin(alpha) + m_y[i] * std::cos(alpha));
    // Negated only now, because dx and dy above need the value as measured.
    m_y[i] = -m_y[i];
    m_xSum[i] += dx;
    m_ySum[i] += dy;
    // Brings the arctangent into the right quadrant. For dx -3 and dy 4 the second branch gives
    // 180 - 53.13 = 126.87. A dx of exactly zero goes to the last branch, so nothing is divided by
    // zero.
    if (dx > 0) {
        m_beta[i] = degrees(dy / dx);
        if (dy < 0) m_beta[i] += 360;
    } else if (dx < 0) {
        m_beta[i] = 180 - degrees(dy / -dx);
    } else {
        m_beta[i] = 0.0;
    }
    // One sum at kSumLimit or above clears both, so x and y start again together; the direction of
    // this reading is kept.
    if (m_xSum[i] >= kSumLimit || m_ySum[i] >= kSumLimit) {
        m_xSum[i] = 0.0;
        m_ySum[i] = 0.0;
    }
    trace(kTestInfo, "XSum= ", m_xSum[i]);
    trace(kTestInfo, "YSum= ", m_ySum[i]);
    trace(kTestInfo, "beta= ", m_beta[i]);
}

// 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, and 2.4 becomes 2.9 and gives 2.
std::int32_t CTestKmtSensor::roundSum(double value)
{
    return PARI::CVariant::truncateToLong(value >= 0 ? value + 0.5 : value - 0.5);
}

void CTestKmtSensor::announce(std::int32_t id, PARI::CVariant* value)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value)));
}

// Announces only what changed since the last announcement. Sums are compared after rounding, so a
// move from 12.1 to 12.4 stays silent. On the first measurement resetResults discards the reading
// just computed, and as it also empties the last values, all six parameters go out as zero.
void CTestKmtSensor::publishResults()
{
    if (!m_resultsEnabled) return;
    if (m_firstMeasurement) {
        m_firstMeasurement = false;
        resetResults();
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const std::int32_t x = roundSum(m_xSum[i]);
        if (m_lastX[i] != x) {
            announce(kXPosition[i], new PARI::CVariant(x));
            m_lastX[i] = x;
        }
        const std::int32_t y = roundSum(m_ySum[i]);
        if (m_lastY[i] != y) {
            announce(kYPosition[i], new PARI::CVariant(y));
            m_lastY[i] = y;
        }
        // The direction is compared as a double but announced as a float. The negated comparison
        // also announces a value that is not a number, since every comparison with one is false.
        if (!m_lastBeta[i] || !(std::fabs(*m_lastBeta[i] - m_beta[i]) < 1e-13)) {
            announce(kDirection[i], new PARI::CVariant(static_cast<float>(m_beta[i])));
            m_lastBeta[i] = m_beta[i];
        }
    }
}

// Ends the run with success. The run flag is cleared before the client is told, so a stop or
// failure that reaches the idle state afterwards finds no run to report.
void CTestKmtSensor::sendCommandDone()
{
    trace(kTestInfo, "sendCommandDone");
    m_runActive = false;
    if (m_client != nullptr) m_client->commandDone();
    finish();
}

// The counterpart of sendCommandDone for a failed test, with the same order of steps.
void CTestKmtSensor::reportTestFailed()
{
    trace(TCSI::Level::Error, "KMT-Command execution command CTestKmtSensor failed.");
    m_runActive = false;
    if (m_client != nullptr) m_client->commandFailed();
    finish();
}

// --- states -----------------------------------------------------------------------------------

void CTestKmtSensor::enterTestKmtSensorIdle()
{
    trace(kTestInfo, "testKmtSensorIdle");
    m_testActive = false;
}

// The rows that lead here carry no action of their own; reporting on entry gives all of them the
// same ending.
void CTestKmtSensor::enterSendingCommandFailed()
{
    trace(kTestInfo, "CTestKmtSensorFailed");
    reportTestFailed();
}

void CTestKmtSensor::enterSwitchingLedOn()
{
    trace(kTestInfo, "switchingLedOn");
}

void CTestKmtSensor::enterSettingLed()
{
    trace(kTestInfo, "settingLed");
}

void CTestKmtSensor::enterCheckingLedOn()
{
    trace(kTestInfo, "checkingLedOn");
}

void CTestKmtSensor::enterTestRunning()
{
    trace(kTestInfo, "testRunning");
}

void CTestKmtSensor::enterGettingXYData()
{
    trace(kTestInfo, "gettingXYData");
}

// The timer's pointer is kept because the row that leads back to kGettingXYData uses m_waiting as
// its trigger.
void CTestKmtSensor::enterWaiting()
{
    trace(kTestInfo, "waiting");
    m_waiting = scheduleTimeout(static_cast<std::int32_t>(m_xyDataTime), nullptr);
}

// As the exit action it also runs when a stop, a failure or a new start leaves kWaiting early, so
// an old timer cannot end a later wait.
void CTestKmtSensor::cancelWaiting()
{
    cancelTimeout(m_waiting);
}

void CTestKmtSensor::enterWaitForCmdExecution()
{
    trace(kTestInfo, "waitForCmdExecution");
}

void CTestKmtSensor::enterSwitchingLedOff()
{
    trace(kTestInfo, "switchingLedOff");
}

void CTestKmtSensor::enterResettingLed()
{
    trace(kTestInfo, "resettingLed");
}

void CTestKmtSensor::enterCheckingLedOff()
{
    trace(kTestInfo, "checkingLedOff");
}

// The count is cleared here and not in switchLed: the retries after a read-back call switchLed
// directly and must go on counting.
void CTestKmtSensor::startSwitchingOn()
{
    m_ledAttempts = 0;
    switchLed(true);
}

// Switching off gets its own five attempts, however many switching on has used.
void CTestKmtSensor::startSwitchingOff()
{
    m_ledAttempts = 0;
    switchLed(false);
}

// Runs on each entry into kTestRunning, also after a restart; later readings of the same test come
// from kWaiting and keep the sums. The first-answer state is reset before the command is queued,
// so the command starts with it fresh.
void CTestKmtSensor::startReading()
{
    if (m_getXYData != nullptr) m_getXYData->resetFirstAnswer();
    resetResults();
    getXYData();
}

void CTestKmtSensor::endRunningCommand()
{
    if (m_runActive) sendCommandDone();
}

// The cast holds because the only row with this action is triggered by evASLxyDataIs. Both sensors
// are computed before anything is published, so an announcement never mixes two readings.
void CTestKmtSensor::takeXYData()
{
    const auto& xy = static_cast<const evASLxyDataIs&>(*getCurrentEvent());
    computeXY(0, xy.x0, xy.y0);
    computeXY(1, xy.x1, xy.y1);
    publishResults();
}

// The cast relies on this guard being used only in rows triggered by evASLLedIsOn.
bool CTestKmtSensor::isLedOn() const
{
    return static_cast<const evASLLedIsOn&>(*getCurrentEvent()).on;
}

}  // namespace ASL
