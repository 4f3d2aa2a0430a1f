/*
 * Turns the movement counts of two fabric sensors into speed commands for the main drive. In each
 * cycle execute starts a read, and parseAnswer computes one target speed per sensor, chooses
 * between them and sends a drive command only if the result differs from the class-wide current
 * speed. onPositionChanged works beside this cycle: it supplies needle position, stitch count and
 * measured speed through atomics and completes a stop that commandDrive left pending. The
 * configuration has to be read before a calculation can be selected, and startMeasurement has to
 * run before answers are evaluated.
 */
#include "machine/ASL/CGetSensorData.h"

#include <algorithm>

#include "framework/OSSI/IOSServiceMGR.h"
#include "machine/ASL/CAslConfigurations.h"
#include "machine/ASL/CKmtVersions.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/SpeedFilters/CSpeedFiltersFactory.h"
#include "machine/ASL/SpeedFilters/SpeedFilterComposites.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/Serialize.h"

namespace ASL {

namespace {

// Class-wide, as the regulation has one instance.
std::atomic<std::int32_t> s_currentRpm{0};
std::atomic<OSSI::TimeStamp> s_lastChange{0};
// False until a first position change has left its time in s_lastChange; before that there is no
// interval to measure.
std::atomic<bool> s_changeTaken{false};

// Gives callers one null check for a missing parameter, a missing value and a value that is not
// scalar. The deleted overload below rejects temporaries at compile time, which is why callers
// first keep the parameter in a local.
const PARI::CVariant* scalarOf(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    if (parameter.isNull()) return nullptr;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && value->isScalar() ? value : nullptr;
}
// The value lives with the parameter, which the caller holds.
const PARI::CVariant* scalarOf(MMU::CRcPtrConst<PARI::CParameter>&&) = delete;

}  // namespace

CGetSensorData::CGetSensorData(CKMTReader* reader, CKMTWriter* writer) : CKmtCommand(reader, writer)
{
    // The class-wide state starts afresh with the one instance.
    s_currentRpm.store(0);
    s_changeTaken.store(false);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kIdleSpeedId, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kFilterSetIdxId, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kSpiId, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kLogDataId, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kLogDataId, new PARI::CVariant(std::int32_t(0)))));
}

CGetSensorData::~CGetSensorData()
{
    clearFilterSets();
}

std::int32_t CGetSensorData::getCurrentRpm()
{
    return s_currentRpm.load();
}

void CGetSensorData::clearFilterSets()
{
    // The calculations belong to the sets deleted below, so both pointers are dropped first. This
    // object owns the sets of both lists.
    m_calculation1 = nullptr;
    m_calculation2 = nullptr;
    for (CKMTFilterSet* set : m_filterSets) delete set;
    for (CKMTFilterSet* set : m_filterSets2) delete set;
    m_filterSets.clear();
    m_filterSets2.clear();
}

// --- configuration ----------------------------------------------------------------------------

SERI::IInputStreamer& CGetSensorData::readFrom(SERI::IInputStreamer& streamer)
{
    // Logged samples name the calculations that are about to go.
    m_logger.clear();
    // Also empties m_filterSets2, which is what makes serialize clone the newly read sets for the
    // second sensor.
    clearFilterSets();
    return IComplexType::readFrom(streamer);
}

void CGetSensorData::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "MaxSpeedMaindrive", m_maxSpeed);
    SERI::stream(c, "MinSpeedMaindrive", m_minSpeed);
    SERI::stream(c, "SensorDataTimeout", m_sensorDataTimeout);
    SERI::stream(c, "DecelerationBreakOn", m_decelerationBreakOn);
    SERI::stream(c, "MaxStopRPM", m_maxStopRpm);
    SERI::stream(c, "FilterSet", m_filterSets, CSpeedFiltersFactory::instance());
    if (m_filterSets2.empty()) {
        // Calculations are reset per sensor with that sensor's resolution, so the sensors cannot
        // share objects. Cloning in order keeps the same index valid in both lists.
        for (CKMTFilterSet* set : m_filterSets) m_filterSets2.push_back(set->clone());
    }
    if (m_filterSets.empty()) trace(TCSI::Level::Error, "CGetSensorData: no FilterSet configured, the speed is not regulated");
    // With a positive m_spi this ends in selectFilterSet, which points the calculations at the new
    // sets.
    setSpi(m_spi);
}

// --- the reading cycle ------------------------------------------------------------------------

void CGetSensorData::execute(IKMTFootCB* client, IKmtCommandExecutor* executor)
{
    store(client, executor);
    m_reader->read(m_reading.data(), 3, this, kReadTimeoutMs);
}

std::int32_t CGetSensorData::computeRpm(std::int32_t x, std::int32_t y, IKMTSpeedCalculation* calculation)
{
    // m_data is one record reused for both sensors; parseAnswer must copy what it needs before the
    // next call overwrites it.
    const std::int32_t current = s_currentRpm.load();
    m_data.dx = x;
    m_data.dy = y;
    m_data.rpm = current;
    m_data.previousRpm = current;
    m_data.stitchLengthUm = static_cast<std::int32_t>(m_stitchLengthUm.value_or(0));
    m_data.calculation = nullptr;
    m_data.minRpm = m_shotMode ? m_minSpeed : m_idleSpeed;
    m_data.measuredRpm = m_measuredRpm.load();
    m_data.stitchCount = m_stitchCount.load();
    m_data.needlePosition = m_needlePosition.load();
    calculation->calculate(m_data);
    // Outside shot mode a run starts only at m_minSpeed and is then held at m_idleSpeed or above.
    // With a minimum of 100 and an idle speed of 60, a first 80 gives 0, 100 starts the run, and a
    // later 40 gives 60. m_running is common to both sensors, so a start by the first already
    // lifts the second in the same cycle.
    if (m_shotMode) {
        if (m_data.rpm < m_minSpeed) m_data.rpm = 0;
    } else if (!m_running) {
        if (m_data.rpm < m_minSpeed) m_data.rpm = 0;
        else m_running = true;
    } else if (m_data.rpm < m_idleSpeed) {
        m_data.rpm = m_idleSpeed;
    }
    return m_data.rpm;
}

void CGetSensorData::parseAnswer()
{
    // Outside a measurement the cycle still completes for the client, but the bytes are not looked
    // at and the drive gets no command.
    if (!m_measuring) {
        if (m_client != nullptr) m_client->commandDone();
        finish();
        return;
    }
    const bool record1 = m_reading[0] == 's';
    const bool record2 = m_reading[3] == 's';
    // One valid record is enough; the other sensor then contributes speed 0 and no movement.
    if (!record1 && !record2) {
        onWrongAnswer("CGetSensorData", m_reading[0]);
        return;
    }
    std::int32_t rpm1 = 0;
    std::int32_t rpm2 = 0;
    bool moved = false;
    bool shot1 = false;
    bool shot2 = false;
    IKMTSpeedCalculation* calc1 = nullptr;
    IKMTSpeedCalculation* calc2 = nullptr;
    // The counts are signed bytes: 0xFE is read as -2, not 254.
    const auto counts = [this](std::size_t at) { return static_cast<std::int32_t>(static_cast<std::int8_t>(m_reading[at])); };
    if (record1 && m_calculation1 != nullptr) {
        rpm1 = computeRpm(counts(1), counts(2), m_calculation1);
        moved = m_data.fabricMoved;
        shot1 = m_data.singleShot;
        calc1 = m_data.calculation;
    }
    if (record2 && m_calculation2 != nullptr) {
        rpm2 = computeRpm(counts(4), counts(5), m_calculation2);
        moved = moved || m_data.fabricMoved;
        shot2 = m_data.singleShot;
        calc2 = m_data.calculation;
    }
    // A single shot goes before a higher speed, and sensor 1 wins ties and double shots. Without
    // shots, 300 and 450 choose sensor 2; with a shot from sensor 1 alone, its 300 is taken.
    const bool first = shot1 || (!shot2 && rpm1 >= rpm2);
    std::int32_t rpm = first ? rpm1 : rpm2;

    // Reports only lasting excess: after a slower cycle has reloaded the countdown with N, N fast
    // cycles count it down and the next one sends the message. The speed is held to the maximum in
    // each of them.
    if (rpm >= m_maxSpeed) {
        if (m_tooFastCountdown <= 0) {
            ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastSender::send();
            m_tooFastCountdown = kTooFastReload;
        } else {
            --m_tooFastCountdown;
        }
        rpm = m_maxSpeed;
    } else {
        m_tooFastCountdown = kTooFastReload;
    }

    const std::int32_t current = s_currentRpm.load();
    if (rpm != current) {
        if (rpm <= 0) {
            // A stop is never commanded faster than the drive was last told to run: with
            // m_maxStopRpm 200, a current 450 gives 200 and a current 120 stays 120.
            const auto speed = static_cast<std::uint16_t>(std::min(m_maxStopRpm, current));
            commandDrive(false, 1, speed);
            trace(TCSI::Level::Info, "Stop RPM ", static_cast<std::uint32_t>(speed));
        } else if (shot1 || shot2) {
            // commandDrive(false) leaves the current speed at 0, so a following shot with the same
            // speed still counts as a change and is sent. Both calculations are reset, whichever
            // sensor released the shot.
            commandDrive(false, 1, static_cast<std::uint32_t>(rpm));
            trace(TCSI::Level::Info, "Shot RPM ", rpm);
            if (m_calculation1 != nullptr) resetCalculation(m_calculation1, 0);
            if (m_calculation2 != nullptr) resetCalculation(m_calculation2, 1);
        } else {
            commandDrive(true, m_decelerationBreakOn ? 1 : 0, static_cast<std::uint32_t>(rpm));
            trace(TCSI::Level::Info, "RPM ", rpm);
        }
    }
    if (moved) {
        if (m_client != nullptr) m_client->commandDone();
    } else if (m_client != nullptr) {
        m_client->fabricNotMoved();
    }
    finish();
    // Comes after the drive command, so the logged target is the new speed, which is 0 after a
    // stop or a shot.
    if (m_logging != 0) log(first ? calc1 : calc2, rpm1, rpm2, first ? 1 : 2);
}

void CGetSensorData::log(IKMTSpeedCalculation* chosen, std::int32_t rpm1, std::int32_t rpm2, std::int32_t sensor)
{
    const auto counts = [this](std::size_t at) { return static_cast<std::int32_t>(static_cast<std::int8_t>(m_reading[at])); };
    auto* item = new CDataLoggerItem;
    item->filter = chosen;
    item->needlePosition = m_data.needlePosition;
    item->rpm1 = rpm1;
    item->rpm2 = rpm2;
    item->currentRpm = m_data.measuredRpm;
    item->rpmSensor = sensor;
    item->rpmTarget = s_currentRpm.load();
    item->samplesSensor1 = m_reading[6];
    item->samplesSensor2 = m_reading[7];
    item->stitchLengthUm = static_cast<std::int32_t>(m_stitchLengthUm.value_or(0));
    item->dx = counts(1);
    item->dy = counts(2);
    // Without a valid second record its bytes are no counts, so dx2 and dy2 keep the item's
    // initial values.
    if (m_reading[3] == 's') {
        item->dx2 = counts(4);
        item->dy2 = counts(5);
    }
    m_logger.add(item);
}

void CGetSensorData::commandDrive(bool run, std::uint32_t rotations, std::uint32_t speed)
{
    // The state is set before the message goes out, so a position change caused by the move
    // already finds it. A run command cancels a pending stop; a stop or shot arms it for
    // onPositionChanged.
    if (run) {
        s_currentRpm.store(static_cast<std::int32_t>(speed));
        m_stopPending.store(false);
    } else {
        s_currentRpm.store(0);
        m_stopPending.store(true);
    }
    UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender::send(std::string(), true, std::int32_t(1), rotations, speed);
}

void CGetSensorData::onPositionChanged(std::uint16_t index, bool inWindow)
{
    // Leaving a window counts as the next position: index 0 outside its window and index 1 inside
    // both give 1.
    const auto position = static_cast<std::int32_t>(static_cast<std::uint16_t>(inWindow ? index : index + 1));
    // A repeated report of the same position must not count a stitch or restart the time
    // measurement.
    if (m_needlePosition.exchange(position) == position) return;
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    if (s_changeTaken.exchange(true)) {
        const std::int32_t us = OSSI::IOSServiceMGR::getElapsedMicroseconds(s_lastChange.load(), now);
        // Two position changes make one revolution, hence the factor 2: 50000 microseconds between
        // changes give 60000000 / 100000 = 600 rpm. The 64-bit product avoids overflow for long
        // standstills, and an interval of 0 or less keeps the previous value.
        if (us > 0) m_measuredRpm.store(static_cast<std::int32_t>(60000000 / (2 * static_cast<std::int64_t>(us))));
    }
    s_lastChange.store(now);
    if (position != 1) return;
    m_stitchCount.fetch_add(1);
    // The exchange takes the flag, so each armed stop sends its window command once, at the first
    // arrival at position 1.
    if (m_stopPending.exchange(false)) {
        UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender::send(std::string(kStopWindow), true, std::int32_t(1), std::uint32_t(1), std::uint32_t(100));
    }
}

// --- sewing runs ------------------------------------------------------------------------------

void CGetSensorData::resetCalculation(IKMTSpeedCalculation* calculation, std::int32_t sensor)
{
    // Without version data the calculation is reset with a resolution of 0 on both axes.
    const float x = m_versions != nullptr ? m_versions->getResolutionX(sensor) : 0.0F;
    const float y = m_versions != nullptr ? m_versions->getResolutionY(sensor) : 0.0F;
    calculation->reset(x, y);
}

void CGetSensorData::init()
{
    setSpi(m_spi);
    // Reached only while no positive m_spi has set a length, since setSpi ignores 0 and negative
    // values.
    if (!m_stitchLengthUm) {
        setStitchLength(2000);
        trace(TCSI::Level::Error, "CGetSensorData::init(): stitchLength not set, use default 2000");
    }
    s_currentRpm.store(0);
    m_stopPending.store(false);
    selectFilterSet(false);
    if (m_versions != nullptr) m_logger.setResolution(m_versions->getResolutionX(0), m_versions->getResolutionY(0));
}

void CGetSensorData::startMeasurement()
{
    m_measuring = true;
    m_stopPending.store(false);
    m_logger.clear();
    m_stitchCount.store(0);
    // From 0, the first positive target differs from the current speed and is therefore sent.
    // Clearing m_running makes the fabric reach m_minSpeed again, and the forced selection resets
    // the calculations even if they stay the same.
    s_currentRpm.store(0);
    m_running = false;
    selectFilterSet(true);
}

void CGetSensorData::stopMeasurement()
{
    // From here on parseAnswer only completes its cycles. No drive command is sent here, and a
    // pending stop is dropped.
    m_measuring = false;
    m_stopPending.store(false);
    if (m_logging != 0) m_logger.write();
}

void CGetSensorData::setShotMode(bool on)
{
    if (on) {
        // A running drive is stopped before shots begin; a repeated call with the same mode sends
        // nothing and only selects again.
        if (!m_shotMode && s_currentRpm.load() > 0 && m_measuring) commandDrive(false, 1, 100);
        m_shotMode = true;
    } else {
        // Shot mode leaves m_running untouched, so a run that had started before goes on at idle
        // speed.
        if (m_shotMode && m_measuring && m_running) commandDrive(true, 0, static_cast<std::uint32_t>(m_idleSpeed));
        m_shotMode = false;
    }
    selectFilterSet(false);
}

void CGetSensorData::selectFilterSet(bool force)
{
    // Without a matching pair of sets both calculations are null, and parseAnswer then works with
    // speed 0.
    if (m_filterSets.empty() || m_filterSets2.size() != m_filterSets.size()) {
        m_calculation1 = nullptr;
        m_calculation2 = nullptr;
        return;
    }
    const MMU::CRcPtrConst<PARI::CParameter> held = PARI::CMsgPARParameterChanged::getLastParameter(kFilterSetIdxId);
    const PARI::CVariant* value = scalarOf(held);
    std::int32_t index = value != nullptr ? value->getLong() : 0;
    // An index outside the list falls back to the first set: with three sets, 3 and -1 both select
    // 0.
    if (index < 0 || static_cast<std::size_t>(index) >= m_filterSets.size()) index = 0;
    const auto pick = [this](const CKMTFilterSet* set) {
        if (!m_shotMode) return set->getSpeedCalculation1();
        return m_spi > 4 ? set->getSpeedCalculation2() : set->getSpeedCalculation3();
    };
    IKMTSpeedCalculation* chosen1 = pick(m_filterSets[static_cast<std::size_t>(index)]);
    IKMTSpeedCalculation* chosen2 = pick(m_filterSets2[static_cast<std::size_t>(index)]);
    // An unchanged calculation keeps its state unless forced, so a parameter message during sewing
    // does not wipe what it has gathered.
    if (chosen1 != m_calculation1 || force) {
        m_calculation1 = chosen1;
        if (chosen1 != nullptr) resetCalculation(chosen1, 0);
    }
    if (chosen2 != m_calculation2 || force) {
        m_calculation2 = chosen2;
        if (chosen2 != nullptr) resetCalculation(chosen2, 1);
    }
}

// --- stitch length and parameters -------------------------------------------------------------

void CGetSensorData::setSpi(std::int32_t spi)
{
    if (spi <= 0) return;
    m_spi = spi;
    // An inch has 25400 micrometres: 10 stitches per inch give 2540, and 3 give 8466 with the
    // fraction cut off.
    setStitchLength(static_cast<std::uint32_t>(static_cast<float>(25400.0 / spi)));
    auto* parameter = new PARI::CParameter(kSpiId, new PARI::CVariant(std::int32_t(10)), new PARI::CVariant(std::int32_t(1)),
                                           new PARI::CVariant(std::int32_t(24)));
    parameter->setTemp(new PARI::CVariant(std::int32_t(spi)));
    // Requests arrive as CMsgPARChangeParameter and this reply is a CMsgPARParameterChanged, whose
    // handler here ignores kSpiId, so the two do not loop.
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(parameter));
    selectFilterSet(false);
}

void CGetSensorData::setStitchLength(std::uint32_t micrometres)
{
    trace(TCSI::Level::Info, "StitchLength = ", micrometres, "um was sent.");
    // The length asked last, held to the range, is no new length: each run sends the current
    // one again.
    if (m_stitchLengthUm && (*m_stitchLengthUm == micrometres || m_askedUm == micrometres)) return;
    // Keeps the length as asked, before limiting. With a maximum of 4000, asking for 8466 stores
    // 4000, and a second 8466 returns above without another error trace.
    m_askedUm = micrometres;
    // Without a configuration the range is the whole type, so nothing is limited.
    const std::uint32_t minimum = m_configuration != nullptr ? m_configuration->getStitchLengthMin() : 0;
    const std::uint32_t maximum = m_configuration != nullptr ? m_configuration->getStitchLengthMax() : UINT32_MAX;
    if (micrometres < minimum) micrometres = minimum;
    if (micrometres > maximum) {
        // In single-shot mode the length is the distance between single stitches, which the
        // shot mode chooses above the sewing maximum on purpose (1, 2 or 4 per inch).
        if (!m_shotMode) trace(TCSI::Level::Error, "StitchLength = ", micrometres, "um was sent. StitchLength max=4.0mm allowed.");
        micrometres = maximum;
    }
    m_stitchLengthUm = micrometres;
}

void CGetSensorData::receive(const PARI::CMsgPARChangeParameter& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> held = message.getParameter();
    const PARI::CVariant* value = scalarOf(held);
    if (value == nullptr) return;
    if (message.getParameterId() == kSpiId) {
        setSpi(value->getLong());
    } else if (message.getParameterId() == kLogDataId) {
        m_logging = value->getLong();
        // The received parameter itself is sent back as the confirmation of the new logging state.
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(message.getParameter());
    }
}

void CGetSensorData::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> held = message.getParameter();
    const PARI::CVariant* value = scalarOf(held);
    if (value == nullptr) return;
    if (message.getParameterId() == kIdleSpeedId) {
        m_idleSpeed = value->getLong();
        // Makes the next positive target count as a change, so the drive gets a fresh command even
        // if the computed speed is the same.
        s_currentRpm.store(0);
    } else if (message.getParameterId() == kFilterSetIdxId) {
        // The index is not passed on: selectFilterSet reads the last announced parameter itself.
        selectFilterSet(false);
    }
}

}  // namespace ASL
