// The sewing and sensor-test requests of CASL: the run control's CMsgASLSew and the sensor
// test, served while the foot runs its application. Each request is answered with its own
// serial number: a refused start at once, a start or stop that belongs to a run when the run
// ends; a stop with no run to stop at once. Their rows are in CASLChart.cpp, their guards and
// actions here.
#include "machine/ASL/CASL.h"

#include "framework/OXF/OMStatechart.h"
#include "machine/ASL/ASLEvents.h"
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

void CASL::answerStartRequest()
{
    answerSewRequest(OXF::takenEvent<evASLStartSewing>(*this).request);
}

void CASL::answerStopRequest()
{
    answerSewRequest(OXF::takenEvent<evASLStopSewing>(*this).request);
}

void CASL::noteStartRequest()
{
    const evASLStartSewing& start = OXF::takenEvent<evASLStartSewing>(*this);
    m_sewRequests.assign(1, start.request);
    setSensorDataFlag(start.flag);
}

void CASL::noteStartRequestInIdle()
{
    trace(TCSI::Level::Info, "ApplicationStarted::Idle evASLStartSewing");
    noteStartRequest();
}

void CASL::addStopRequest()
{
    m_sewRequests.push_back(OXF::takenEvent<evASLStopSewing>(*this).request);
}

void CASL::traceStartInBootloader()
{
    trace(TCSI::Level::Info, "sewing was started, but KMT-foot is in Bootloadermode.");
}

void CASL::startSensorTest()
{
    m_busClient.startTestListening(OXF::takenEvent<evASLTestKmtSensor>(*this).token);
    m_foot.runner1.addCommand(&m_foot.testKmtSensor, this);
}

void CASL::stopSensorTest()
{
    trace(TCSI::Level::Info, "stopTestKmtSensor");
    m_foot.testKmtSensor.stopTest(OXF::takenEvent<evASLDoPrepareModeChange>(*this).token);
}

void CASL::startSensorReadings()
{
    m_foot.testKmtSensor.startTest();
}

}  // namespace ASL
