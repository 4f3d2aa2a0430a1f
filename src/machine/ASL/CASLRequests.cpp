// The sewing and sensor-test requests of CASL: the run control's CMsgASLSew and the sensor
// test, served while the foot runs its application. Each request is answered with its own
// serial number: a refused start at once, a start or stop that belongs to a run when the run
// ends; a stop with no run to stop at once.
#include "machine/ASL/CASL.h"

#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CASLStates.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

void CASL::receive(const ASLI::CMsgASLSew& request)
{
    const std::uint32_t serial = request.getSession();
    switch (request.getCommand()) {
    case ASLI::CMsgASLSew::kStop: sendOrFail(new evASLStopSewing(serial)); break;
    case ASLI::CMsgASLSew::kStartByFootControl: sendOrFail(new evASLStartSewing(true, serial)); break;
    case ASLI::CMsgASLSew::kStartByStartStopUnit: sendOrFail(new evASLStartSewing(false, serial)); break;
    case ASLI::CMsgASLSew::kStopPresserFootRaised:
        m_foot.sewWithKmt.stopSewingPresserFootUp();
        if (isIn(kSewingWithKmt)) m_sewRequests.push_back(serial);
        else answerSewRequest(serial);
        break;
    default: trace(TCSI::Level::Warning, "CMsgASLSew: unknown Command ", request.getCommand(), " ignored"); break;
    }
}

void CASL::answerSewRequest(std::uint32_t serial)
{
    ASLI::CMsgASLSewResult::CMsgASLSewResultSender::send(ASLI::CMsgASLSewResult::kDone, static_cast<std::int32_t>(serial));
}

void CASL::sendSewResult()
{
    const std::vector<std::uint32_t> pending = std::move(m_sewRequests);
    m_sewRequests.clear();
    for (std::uint32_t serial : pending) answerSewRequest(serial);
}

void CASL::setSensorDataFlag(bool flag)
{
    m_foot.sensorData.setStartSewing(flag);
}

void CASL::speedControlDeviceReleased()
{
    trace(TCSI::Level::Info, "Speed-control-device released: StopSewingWithKMT");
    m_foot.sewWithKmt.stopSewing();
}

void CASL::startSewingRun()
{
    m_foot.runner1.addCommand(&m_foot.sewWithKmt, this);
}

void CASL::startSensorTest(const SYMI::CConfirmationTokenPtr& token)
{
    m_busClient.startTestListening(token);
    m_foot.runner1.addCommand(&m_foot.testKmtSensor, this);
}

void CASL::stopSensorTest(const SYMI::CConfirmationTokenPtr& token)
{
    trace(TCSI::Level::Info, "stopTestKmtSensor");
    m_foot.testKmtSensor.stopTest(token);
}

int CASL::takeRequestIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const bool start = is(evASLStartSewing::eventId);
    const bool stop = is(evASLStopSewing::eventId);
    const std::uint32_t startRequest = start ? static_cast<const evASLStartSewing&>(*event).request : 0;
    const bool flag = start && static_cast<const evASLStartSewing&>(*event).flag;
    const std::uint32_t stopRequest = stop ? static_cast<const evASLStopSewing&>(*event).request : 0;
    const bool runEnd = is(evASLCommandDone::eventId) || is(evASLCommandFailed::eventId) || is(evASLCommandTimeout::eventId);
    switch (state) {
    case kWorking:
        // A start no state took is refused; a stop with no run to stop is done.
        if (start) answerSewRequest(startRequest);
        else if (stop) answerSewRequest(stopRequest);
        else return 0;
        return eventConsumed;
    case kApplicationIsStartedIdle:
        if (start) {
            return m_states->transit(kApplicationIsStartedIdle, kDoStartKmtSewing, [&] {
                trace(TCSI::Level::Info, "ApplicationStarted::Idle evASLStartSewing");
                m_sewRequests.assign(1, startRequest);
                setSensorDataFlag(flag);
                startSewingRun();
                lockSystemMode(true);
            });
        }
        if (is(evASLTestKmtSensor::eventId)) {
            const SYMI::CConfirmationTokenPtr token = static_cast<const evASLTestKmtSensor&>(*event).token;
            return m_states->transit(kApplicationIsStartedIdle, kDoStartSensorTest, [&] { startSensorTest(token); });
        }
        return 0;
    case kCheckingAvailability:
        if (!start) return 0;
        return m_states->transit(kCheckingAvailability, kKmtSewingRequested, [&] {
            m_sewRequests.assign(1, startRequest);
            setSensorDataFlag(flag);
        });
    case kKmtSewingRequested:
        if (is(evASLModeIs::eventId)) {
            if (static_cast<const evASLModeIs&>(*event).mode == 'a') {
                return m_states->transit(kKmtSewingRequested, kStartedDoStartKmtSewing, [this] {
                    startSewingRun();
                    lockSystemMode(true);
                });
            }
            return m_states->transit(kKmtSewingRequested, kDoCheckAvailability4, [this] {
                trace(TCSI::Level::Info, "sewing was started, but KMT-foot is in Bootloadermode.");
                sendSewResult();
                runInitKmtFoot();
            });
        }
        if (stop) {
            return m_states->transit(kCheckAvailability, kCheckAvailability, [&] {
                m_sewRequests.push_back(stopRequest);
                sendSewResult();
            });
        }
        if (is(evASLCommandFailed::eventId) || is(evASLCommandTimeout::eventId)) {
            return m_states->transit(kKmtSewingRequested, is(evASLCommandFailed::eventId) ? kDoCheckAvailability5 : kDoCheckAvailability6,
                                     [this] {
                                         sendSewResult();
                                         runInitKmtFoot();
                                     });
        }
        return 0;
    case kApplicationIsNotStarted:
        if (!start) return 0;
        answerSewRequest(startRequest);
        displayCheckFoot();
        return eventConsumed;
    case kRunning:
        if (!stop) return 0;
        return m_states->transit(kRunning, kStopping, [&] {
            m_sewRequests.push_back(stopRequest);
            speedControlDeviceReleased();
        });
    case kStopping:
        // The run ends through the report of the sewing statechart.
        if (!stop) return 0;
        m_sewRequests.push_back(stopRequest);
        return eventConsumed;
    case kSewingWithKmt:
        if (!runEnd) return 0;
        return m_states->transit(kSewingWithKmt, kApplicationIsStarted, [this] {
            sendSewResult();
            lockSystemMode(false);
        });
    case kTestingKMTSensorRunning:
        if (is(evASLStartKMTTest::eventId)) {
            m_foot.testKmtSensor.startTest();
            return eventConsumed;
        }
        if (is(evASLDoPrepareModeChange::eventId)) {
            const SYMI::CConfirmationTokenPtr token = static_cast<const evASLDoPrepareModeChange&>(*event).token;
            return m_states->transit(kTestingKMTSensorRunning, kTestingKMTSensorStopping, [&] { stopSensorTest(token); });
        }
        return 0;
    case kTestingKMTSensor:
        if (is(evASLCommandDone::eventId)) return m_states->transit(kTestingKMTSensor, kApplicationIsStarted);
        if (is(evASLCommandFailed::eventId)) return m_states->transit(kTestingKMTSensor, kApplicationIsStarted, [this] { displayCheckFoot(); });
        return 0;
    default: return 0;
    }
}

}  // namespace ASL
