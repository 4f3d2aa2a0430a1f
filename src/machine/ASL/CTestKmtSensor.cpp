#include "machine/ASL/CTestKmtSensor.h"

#include <cmath>

#include "framework/OXF/OMStateOf.h"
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

constexpr auto kTestInfo = TCSI::Level::Info;
constexpr double kPi = 3.1415926535;

double degrees(double ratio)
{
    return std::atan(ratio) * 360 / (2 * kPi);
}

}  // namespace

struct CTestKmtSensor::CStates {
    explicit CStates(CTestKmtSensor& o)
        : root(o, kRoot), working(o, kWorking, &root), testKmtSensorIdle(o, kTestKmtSensorIdle, &working),
          idle(o, kIdle, &testKmtSensorIdle, &root), sendingCommandFailed(o, kSendingCommandFailed, &testKmtSensorIdle, &root),
          switchingLedOn(o, kSwitchingLedOn, &working), settingLed(o, kSettingLed, &switchingLedOn),
          settingLedRunning(o, kSettingLedRunning, &settingLed, &root),
          settingLedStopping(o, kSettingLedStopping, &settingLed, &root), checkingLedOn(o, kCheckingLedOn, &switchingLedOn),
          checkingLedOnRunning(o, kCheckingLedOnRunning, &checkingLedOn, &root),
          checkingLedOnStopping(o, kCheckingLedOnStopping, &checkingLedOn, &root), testRunning(o, kTestRunning, &working),
          gettingXYData(o, kGettingXYData, &testRunning, &root), waiting(o, kWaiting, &testRunning, &root),
          waitForCmdExecution(o, kWaitForCmdExecution, &testRunning, &root), switchingLedOff(o, kSwitchingLedOff, &working),
          resettingLed(o, kResettingLed, &switchingLedOff, &root), checkingLedOff(o, kCheckingLedOff, &switchingLedOff, &root),
          terminationPrepared(o, kTerminationPrepared, &root, &root)
    {
    }
    OXF::OMState& of(int state)
    {
        switch (state) {
        case kWorking: return working;
        case kTestKmtSensorIdle: return testKmtSensorIdle;
        case kIdle: return idle;
        case kSendingCommandFailed: return sendingCommandFailed;
        case kSwitchingLedOn: return switchingLedOn;
        case kSettingLed: return settingLed;
        case kSettingLedRunning: return settingLedRunning;
        case kSettingLedStopping: return settingLedStopping;
        case kCheckingLedOn: return checkingLedOn;
        case kCheckingLedOnRunning: return checkingLedOnRunning;
        case kCheckingLedOnStopping: return checkingLedOnStopping;
        case kTestRunning: return testRunning;
        case kGettingXYData: return gettingXYData;
        case kWaiting: return waiting;
        case kWaitForCmdExecution: return waitForCmdExecution;
        case kSwitchingLedOff: return switchingLedOff;
        case kResettingLed: return resettingLed;
        case kCheckingLedOff: return checkingLedOff;
        case kTerminationPrepared: return terminationPrepared;
        default: return root;
        }
    }

    OXF::OMComponentStateOf<CTestKmtSensor> root;
    OXF::OMOrStateOf<CTestKmtSensor> working;
    OXF::OMOrStateOf<CTestKmtSensor> testKmtSensorIdle;
    OXF::OMLeafStateOf<CTestKmtSensor> idle;
    OXF::OMLeafStateOf<CTestKmtSensor> sendingCommandFailed;
    OXF::OMOrStateOf<CTestKmtSensor> switchingLedOn;
    OXF::OMOrStateOf<CTestKmtSensor> settingLed;
    OXF::OMLeafStateOf<CTestKmtSensor> settingLedRunning;
    OXF::OMLeafStateOf<CTestKmtSensor> settingLedStopping;
    OXF::OMOrStateOf<CTestKmtSensor> checkingLedOn;
    OXF::OMLeafStateOf<CTestKmtSensor> checkingLedOnRunning;
    OXF::OMLeafStateOf<CTestKmtSensor> checkingLedOnStopping;
    OXF::OMOrStateOf<CTestKmtSensor> testRunning;
    OXF::OMLeafStateOf<CTestKmtSensor> gettingXYData;
    OXF::OMLeafStateOf<CTestKmtSensor> waiting;
    OXF::OMLeafStateOf<CTestKmtSensor> waitForCmdExecution;
    OXF::OMOrStateOf<CTestKmtSensor> switchingLedOff;
    OXF::OMLeafStateOf<CTestKmtSensor> resettingLed;
    OXF::OMLeafStateOf<CTestKmtSensor> checkingLedOff;
    OXF::OMLeafStateOf<CTestKmtSensor> terminationPrepared;
};

CTestKmtSensor::CTestKmtSensor(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread)
    : OMReactive(thread), CKmtCommand(reader, writer), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root);
}

CTestKmtSensor::~CTestKmtSensor()
{
    cancelTimeout(m_waiting);
}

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

std::size_t CTestKmtSensor::index(std::int32_t sensor)
{
    QEL_ASSERT(sensor == 0 || sensor == 1);
    return static_cast<std::size_t>(sensor);
}

// --- operations -------------------------------------------------------------------------------

void CTestKmtSensor::doStart(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CTestKmtSensor::startTest()
{
    m_firstMeasurement = true;
    sendOrFail(new evASLDoStart);
}

void CTestKmtSensor::stopTest(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoStopTestKmtSensor(std::move(token)));
}

void CTestKmtSensor::doPrepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

bool CTestKmtSensor::isIn(State state) const
{
    return state == kRoot || m_states->of(state).isIn();
}

void CTestKmtSensor::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    m_runActive = true;
    sendOrFail(new evASLCommandDone);
}

void CTestKmtSensor::commandDone()
{
    sendOrFail(new evASLCommandDone);
}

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
    sendOrFail(new evASLLedIsOn(state == 1));
}

void CTestKmtSensor::xyDataIs(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    sendOrFail(new evASLxyDataIs(x0, y0, x1, y1));
}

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

void CTestKmtSensor::switchLed(bool on)
{
    if (m_ledAttempts < kMaxLedAttempts) {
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
    if (MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr) {
        bus->send(new MSBI::CMsgSrcResponse(MSBI::CMsgSrcResponse::eTestRunning));
    }
}

void CTestKmtSensor::computeXY(std::int32_t sensor, std::int32_t xIncrements, std::int32_t yIncrements)
{
    const std::size_t i = index(sensor);
    const double alpha = m_angle[i] * 2 * kPi / 360;
    trace(kTestInfo, "xIncrements= ", xIncrements);
    trace(kTestInfo, "yIncrements= ", yIncrements);
    const double resolutionX = m_versions != nullptr ? m_versions->getResolutionX(sensor) : 0.0;
    const double resolutionY = m_versions != nullptr ? m_versions->getResolutionY(sensor) : 0.0;
    m_x[i] = resolutionX * xIncrements;
    m_y[i] = resolutionY * yIncrements;
    const double dx = m_signX[i] * (m_x[i] * std::cos(alpha) - m_y[i] * std::sin(alpha));
    const double dy = m_signY[i] * -(m_x[i] * std::sin(alpha) + m_y[i] * std::cos(alpha));
    m_y[i] = -m_y[i];
    m_xSum[i] += dx;
    m_ySum[i] += dy;
    if (dx > 0) {
        m_beta[i] = degrees(dy / dx);
        if (dy < 0) m_beta[i] += 360;
    } else if (dx < 0) {
        m_beta[i] = 180 - degrees(dy / -dx);
    } else {
        m_beta[i] = 0.0;
    }
    if (m_xSum[i] >= kSumLimit || m_ySum[i] >= kSumLimit) {
        m_xSum[i] = 0.0;
        m_ySum[i] = 0.0;
    }
    trace(kTestInfo, "XSum= ", m_xSum[i]);
    trace(kTestInfo, "YSum= ", m_ySum[i]);
    trace(kTestInfo, "beta= ", m_beta[i]);
}

std::int32_t CTestKmtSensor::roundSum(double value)
{
    return PARI::CVariant::truncateToLong(value >= 0 ? value + 0.5 : value - 0.5);
}

void CTestKmtSensor::announce(std::int32_t id, PARI::CVariant* value)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value)));
}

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
        if (!m_lastBeta[i] || !(std::fabs(*m_lastBeta[i] - m_beta[i]) < 1e-13)) {
            announce(kDirection[i], new PARI::CVariant(static_cast<float>(m_beta[i])));
            m_lastBeta[i] = m_beta[i];
        }
    }
}

void CTestKmtSensor::sendCommandDone()
{
    trace(kTestInfo, "sendCommandDone");
    m_runActive = false;
    if (m_client != nullptr) m_client->commandDone();
    finish();
}

void CTestKmtSensor::reportTestFailed()
{
    trace(TCSI::Level::Error, "KMT-Command execution command CTestKmtSensor failed.");
    m_runActive = false;
    if (m_client != nullptr) m_client->commandFailed();
    finish();
}

// --- states -----------------------------------------------------------------------------------

void CTestKmtSensor::entryAction(int state)
{
    switch (state) {
    case kTestKmtSensorIdle:
        trace(kTestInfo, "testKmtSensorIdle");
        m_testActive = false;
        break;
    case kSendingCommandFailed:
        trace(kTestInfo, "CTestKmtSensorFailed");
        reportTestFailed();
        break;
    case kSwitchingLedOn: trace(kTestInfo, "switchingLedOn"); break;
    case kSettingLed: trace(kTestInfo, "settingLed"); break;
    case kCheckingLedOn: trace(kTestInfo, "checkingLedOn"); break;
    case kTestRunning: trace(kTestInfo, "testRunning"); break;
    case kGettingXYData: trace(kTestInfo, "gettingXYData"); break;
    case kWaiting:
        trace(kTestInfo, "waiting");
        m_waiting = scheduleTimeout(static_cast<std::int32_t>(m_xyDataTime), nullptr);
        break;
    case kWaitForCmdExecution: trace(kTestInfo, "waitForCmdExecution"); break;
    case kSwitchingLedOff: trace(kTestInfo, "switchingLedOff"); break;
    case kResettingLed: trace(kTestInfo, "resettingLed"); break;
    case kCheckingLedOff: trace(kTestInfo, "checkingLedOff"); break;
    default: break;
    }
}

void CTestKmtSensor::exitAction(int state)
{
    if (state == kWaiting) cancelTimeout(m_waiting);
}

int CTestKmtSensor::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->working.enterDefault();
    case kWorking: return m_states->testKmtSensorIdle.enterDefault();
    case kTestKmtSensorIdle: return m_states->idle.enterDefault();
    case kSwitchingLedOn:
        m_ledAttempts = 0;
        switchLed(true);
        return m_states->settingLed.enterDefault();
    case kSettingLed: return m_states->settingLedRunning.enterDefault();
    case kCheckingLedOn: return m_states->checkingLedOnRunning.enterDefault();
    case kTestRunning:
        if (m_getXYData != nullptr) m_getXYData->resetFirstAnswer();
        resetResults();
        getXYData();
        return m_states->gettingXYData.enterDefault();
    case kSwitchingLedOff: return m_states->resettingLed.enterDefault();
    default: return eventConsumed;
    }
}

int CTestKmtSensor::toState(int exitFrom, int target)
{
    m_states->of(exitFrom).exitState();
    m_states->of(target).enterDefault();
    return eventConsumed;
}

// Leaves the composite state under way for testKmtSensorIdle, entered without its default,
// and sendingCommandFailed.
int CTestKmtSensor::toFailure(int exitFrom)
{
    m_states->of(exitFrom).exitState();
    m_states->testKmtSensorIdle.enterState();
    m_states->sendingCommandFailed.enterDefault();
    return eventConsumed;
}

int CTestKmtSensor::switchOff(int exitFrom)
{
    m_states->of(exitFrom).exitState();
    m_ledAttempts = 0;
    switchLed(false);
    m_states->switchingLedOff.enterDefault();
    return eventConsumed;
}

int CTestKmtSensor::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const bool done = is(evASLCommandDone::eventId);
    const bool failed = is(evASLCommandFailed::eventId);
    const bool failure = failed || is(evASLCommandTimeout::eventId);
    const bool stop = is(evASLDoStopTestKmtSensor::eventId);
    const bool led = is(evASLLedIsOn::eventId);
    const bool ledOn = led && static_cast<const evASLLedIsOn&>(*event).on;
    switch (state) {
    case kWorking:
        if (!is(evASLDoPrepareTerminate::eventId)) return 0;
        m_runActive = false;
        return toState(kWorking, kTerminationPrepared);
    case kTestKmtSensorIdle:
        if (is(evASLDoStart::eventId)) {
            m_testActive = true;
            return toState(kTestKmtSensorIdle, kSwitchingLedOn);
        }
        // A command executing without a test ends now; once reported, nothing more is told.
        if (stop) {
            if (m_runActive) sendCommandDone();
            return eventConsumed;
        }
        if (failure) {
            if (m_runActive) return toFailure(kTestKmtSensorIdle);
            return eventConsumed;
        }
        return 0;
    case kSettingLedRunning:
        if (stop) return toState(state, kSettingLedStopping);
        return 0;
    case kSettingLedStopping:
        if (done) return switchOff(kSwitchingLedOn);
        return 0;
    case kSettingLed:
        if (done) {
            getLed();
            return toState(kSettingLed, kCheckingLedOn);
        }
        if (failure) return toFailure(kSwitchingLedOn);
        return 0;
    case kCheckingLedOnRunning:
        if (stop) return toState(state, kCheckingLedOnStopping);
        return 0;
    case kCheckingLedOnStopping:
        if (led) return switchOff(kSwitchingLedOn);
        return 0;
    case kCheckingLedOn:
        if (ledOn) return toState(kSwitchingLedOn, kTestRunning);
        if (led) {
            m_states->checkingLedOn.exitState();
            switchLed(true);
            m_states->settingLed.enterDefault();
            return eventConsumed;
        }
        if (failure) return toFailure(kSwitchingLedOn);
        return 0;
    case kTestRunning:
        if (is(evASLCommandTimeout::eventId)) return toFailure(kTestRunning);
        if (is(evASLDoStart::eventId)) return toState(kTestRunning, kSwitchingLedOn);
        return 0;
    case kGettingXYData:
        if (is(evASLxyDataIs::eventId)) {
            const auto& xy = static_cast<const evASLxyDataIs&>(*event);
            computeXY(0, xy.x0, xy.y0);
            computeXY(1, xy.x1, xy.y1);
            publishResults();
            return toState(state, kWaiting);
        }
        if (stop) return toState(state, kWaitForCmdExecution);
        if (failure) return toFailure(kTestRunning);
        return 0;
    case kWaiting:
        if (is(OXF::OMTimeoutEventId) && event == m_waiting) {
            m_states->waiting.exitState();
            getXYData();
            m_states->gettingXYData.enterDefault();
            return eventConsumed;
        }
        if (stop) return switchOff(kTestRunning);
        if (failure) return toFailure(kTestRunning);
        return 0;
    case kWaitForCmdExecution:
        if (is(evASLxyDataIs::eventId)) return switchOff(kTestRunning);
        if (failed) return toFailure(kTestRunning);
        return 0;
    case kResettingLed:
        if (done) {
            getLed();
            return toState(state, kCheckingLedOff);
        }
        if (failure) return toFailure(kSwitchingLedOff);
        return 0;
    case kCheckingLedOff:
        if (led && static_cast<const evASLLedIsOn&>(*event).on) {
            m_states->checkingLedOff.exitState();
            switchLed(false);
            m_states->resettingLed.enterDefault();
            return eventConsumed;
        }
        if (led) {
            m_states->switchingLedOff.exitState();
            sendCommandDone();
            m_states->testKmtSensorIdle.enterDefault();
            return eventConsumed;
        }
        if (failure) return toFailure(kSwitchingLedOff);
        return 0;
    case kTerminationPrepared: return eventConsumed;
    default: return 0;
    }
}

}  // namespace ASL
