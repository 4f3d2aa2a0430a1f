/*
 * Recognises the mounted foot by reading one digital input under four settings of two select
 * outputs, one reading per timer tick, and publishes the id that the configured rows give for the
 * weighted sum. Timer, drive and parameter messages become chart events through take(), and the
 * states' entry actions do the reading. m_lastId keeps the last result across states, so the scan
 * publishes only a changed one. resolveRelations() has to find the points before initialize()
 * enables them and starts the chart.
 */
#include "machine/PFRPelmo2/CPresserFootIdDetection.h"

#include <optional>

#include "framework/OXF/OMStatechart.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/PFRPelmo2/FootTables.h"
#include "machine/PFRPelmo2/ParamIds.h"
#include "machine/PFRPelmo2/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PFRPelmo2 {

namespace {

// The boolean value of a record (TEMP, falling back); none for another type or none at all.
std::optional<bool> boolOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return std::nullopt;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    // An empty result keeps a missing or wrongly typed value apart from false, which for FootIsUp
    // would mean that the foot is down.
    if (value == nullptr || !value->isBool()) return std::nullopt;
    return value->getBool();
}

}  // namespace

// The statechart as its rows.
struct CPresserFootIdDetection::CChart : OXF::OMChartOf<CPresserFootIdDetection, CChart> {
    // The digits in kGet00 to kGet11 are the cd and led2 settings under which the state reads:
    // kGet10 reads with cd on and led2 off.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kDetection,       kRoot},
        {kInit,            kDetection},
        {kGet00,           kDetection},
        {kGet01,           kDetection},
        {kGet10,           kDetection},
        {kGet11,           kDetection},
        {kPresserfootDown, kRoot},
        {kDriveStopped,    kPresserfootDown},
        {kDriveRunning,    kPresserfootDown},
        {kLMS,             kRoot},
        {kStartLMS,        kLMS},
        {kRunLMS,          kLMS},
        {kPolling,         kRunLMS},
        {kIsLMS,           kRunLMS},
        {kKMT,             kRoot},
    };
    // kPresserfootDown and kLMS switch the selection off in the outer state, so it stays off while
    // their substates change, and LMS polling reads with both outputs at 0.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state           entry                    exit
        {kInit,            &S::selectNone,          {}},
        {kGet00,           &S::readFirst,           {}},
        {kGet01,           &S::readSecond,          {}},
        {kGet10,           &S::readThird,           {}},
        {kGet11,           &S::readLastAndPublish,  {}},
        {kPresserfootDown, &S::selectNone,          {}},
        {kLMS,             &S::selectNone,          {}},
        {kPolling,         &S::resetPoll,           {}},
        {kIsLMS,           &S::announceLms,         &S::endLms},
        {kKMT,             &S::announceKmt,         {}},
    };
    // The scan goes round from kGet11 to kGet00 without passing kInit again. For toLeaveLMS and
    // toLeaveKMT the unguarded row is the else case of the guarded one before it. In kDriveRunning
    // no row enters LMS or KMT, so such an event changes no state there.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source          trigger                             guard                 actions  target
        {kDetection,       toPresserfootDown,                  {},                   {},      kPresserfootDown},
        {kDetection,       toEnterKMT,                         {},                   {},      kKMT},
        {kDetection,       toEnterLMS,                         {},                   {},      kLMS},
        {kInit,            toTimer,                            {},                   {},      kGet00},
        {kGet00,           toTimer,                            {},                   {},      kGet01},
        {kGet01,           toTimer,                            {},                   {},      kGet10},
        {kGet10,           toTimer,                            {},                   {},      kGet11},
        {kGet11,           toTimer,                            {},                   {},      kGet00},
        {kPresserfootDown, toPresserfootUp,                    {},                   {},      kDetection},
        {kDriveStopped,    toEnterLMS,                         {},                   {},      kLMS},
        {kDriveStopped,    toEnterKMT,                         {},                   {},      kKMT},
        {kDriveStopped,    toStartMainDrive,                   {},                   {},      kDriveRunning},
        {kDriveRunning,    toStopMainDrive,                    {},                   {},      kDriveStopped},
        // Leaving LMS or KMT: the remembered foot position decides.
        {kLMS,             toEnterKMT,                         {},                   {},      kKMT},
        {kLMS,             toLeaveLMS,                         &S::isFootUp,         {},      kDetection},
        {kLMS,             toLeaveLMS,                         {},                   {},      kPresserfootDown},
        {kStartLMS,        toEnterLMSDetection,                {},                   {},      kRunLMS},
        {kRunLMS,          toLeaveLMSDetection,                {},                   {},      kStartLMS},
        {kPolling,         toTimer,                            &S::hasInputChanged,  {},      kIsLMS},
        {kIsLMS,           {toPresserfootDown, toLeaveIsLMS},  {},                   {},      kPolling},
        {kKMT,             toEnterLMS,                         {},                   {},      kLMS},
        {kKMT,             toLeaveKMT,                         &S::isFootUp,         {},      kDetection},
        {kKMT,             toLeaveKMT,                         {},                   {},      kPresserfootDown},
    };
};

CPresserFootIdDetection::CPresserFootIdDetection()
{
    makeChart(CChart::table());
}

CPresserFootIdDetection::~CPresserFootIdDetection()
{
    // A tick can reach publishId(), which walks m_rows, so the timer and queued events end before
    // the rows are deleted.
    CMsgTimerReceiver::stop();
    cancelEvents();
    deleteRows();
}

void CPresserFootIdDetection::deleteRows()
{
    // m_rows owns its objects through raw pointers, so clearing the container alone would leak
    // them.
    for (CSensor2Id* row : m_rows) delete row;
    m_rows.clear();
}

void CPresserFootIdDetection::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "Sensor2Id", m_rows, CPFRLocalFactory::getInstance());
}

bool CPresserFootIdDetection::resolveRelations()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    bool resolved = false;
    if (points != nullptr && points->existsIOPoint(kSignal)) {
        m_signal = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint(kSignal));
        resolved = m_signal != nullptr;
    }
    // Only the input is required. A missing output is no failure here, and the id then rests on
    // the first reading alone.
    if (resolved) {
        if (points->existsIOPoint(kCdSelect)) m_cd = IOPI::IDigitalOutput::fromIOPoint(points->getIOPoint(kCdSelect));
        if (points->existsIOPoint(kLed2Select)) m_led2 = IOPI::IDigitalOutput::fromIOPoint(points->getIOPoint(kLed2Select));
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "No digital input ", kSignal,
                  ": the presser foot cannot be recognised");
    }
    for (std::int32_t id : {ParamId::KmtFootInstalled, ParamId::LmsRequired, ParamId::FootRecommendation, ParamId::FootIsUp}) {
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    }
    m_driveStates.subscribe();
    if (resolved) {
        startPeriodic(static_cast<std::uint32_t>(m_timeoutMs));
        m_timerRunning = true;
    }
    return resolved;
}

bool CPresserFootIdDetection::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    deleteRows();
    if (persistence == nullptr || !persistence->loadObject(*this)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
        return false;
    }
    if (m_timeoutMs <= 0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": TimeoutMs must be above 0, not ",
                  m_timeoutMs);
        // The bad value must not stay, because starting the timer casts it to unsigned, where -1
        // would become 4294967295.
        m_timeoutMs = 100;
        return false;
    }
    // The timer was started with the default period before the configuration was read.
    if (m_timerRunning) {
        CMsgTimerReceiver::stop();
        startPeriodic(static_cast<std::uint32_t>(m_timeoutMs));
    }
    return true;
}

void CPresserFootIdDetection::initialize(SYMI::CConfirmationTokenPtr token)
{
    bool ok = m_signal != nullptr && m_signal->startup() && m_signal->enable();
    for (IOPI::IDigitalOutput* output : {m_led2, m_cd}) {
        // A missing output is skipped, while a failure stops all further preparation, including
        // the start of the chart. The outputs present are at 0 before the first state is entered.
        if (ok && output != nullptr) ok = output->startup() && output->enable() && output->setValue(0);
    }
    if (ok) ok = startBehavior();
    if (!ok) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The foot recognition's points could not be prepared");
        token->fail();
    }
}

// ----- messages

void CPresserFootIdDetection::take(Event event)
{
    // A local event, so deletion by the framework is switched off.
    OXF::OMEvent own(event, this);
    own.setDeleteAfterConsume(false);
    handleEventSynchronously(&own);
}

void CPresserFootIdDetection::receive(const MSGI::CMsgTimer&)
{
    take(toTimer);
}

void CPresserFootIdDetection::onDriveState(const UMSI::CMsgUMSDriveState& state)
{
    take(state.getState() != 0 ? toStartMainDrive : toStopMainDrive);
}

void CPresserFootIdDetection::receive(const PARI::CMsgPARParameterChanged& changed)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = changed.getParameter();
    switch (changed.getParameterId()) {
    case ParamId::FootIsUp:
        if (const auto up = boolOf(parameter.get())) {
            // Stored before the event is taken, because KMT has no row for either foot event and
            // LMS none for toPresserfootUp, yet leaving them depends on the position.
            m_footUp = *up;
            take(m_footUp ? toPresserfootUp : toPresserfootDown);
        }
        break;
    case ParamId::FootRecommendation:
        if (const std::string* foot = textOf(parameter.get())) {
            take(*foot == kLengthMeasurementFoot ? toEnterLMSDetection : toLeaveLMSDetection);
        }
        break;
    case ParamId::KmtFootInstalled:
        if (const auto installed = boolOf(parameter.get())) {
            if (*installed) {
                take(toEnterKMT);
                // If the chart enters KMT, the KMT id is looked up and published before this
                // message, because take() is synchronous.
                sendBool(ParamId::FootRecognized, false);
            } else {
                take(toLeaveKMT);
            }
        }
        break;
    case ParamId::LmsRequired:
        if (const auto required = boolOf(parameter.get())) take(*required ? toEnterLMS : toLeaveLMS);
        break;
    default: break;
    }
}

void CPresserFootIdDetection::receive(const PARI::CMsgPARChangeParameter&)
{
    // announceLms() subscribes to changes of FootRecognized and endLms() ends that, so this event
    // belongs to the time in kIsLMS.
    take(toLeaveIsLMS);
}

// ----- reading

std::int32_t CPresserFootIdDetection::readSignal()
{
    std::int32_t value = 0;
    // A missing input and a failed read both give 0, which callers cannot tell from a real 0.
    if (m_signal == nullptr || !m_signal->getValue(value)) return 0;
    return value;
}

void CPresserFootIdDetection::select(bool cd, bool led2)
{
    if (m_led2 != nullptr) m_led2->setValue(led2 ? 1 : 0);
    if (m_cd != nullptr) m_cd->setValue(cd ? 1 : 0);
}

bool CPresserFootIdDetection::publishId()
{
    const CSensor2Id* match = nullptr;
    // The loop has no break, so of two rows with the same sensor value the later one wins. Without
    // a match nothing is sent.
    for (const CSensor2Id* row : m_rows) {
        if (row->getSensor() == m_lastId) match = row;
    }
    if (match == nullptr) return false;
    CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(ParamId::OpticRecognized, new PARI::CVariant(match->getId()))));
    return true;
}

bool CPresserFootIdDetection::hasInputChanged()
{
    const std::int32_t value = readSignal();
    // A negative m_previousPoll stands for no earlier reading, so that call only stores. Starting
    // from -1, readings of 1, 1 and 0 give false, false and true. The guard changes state, so
    // calling it twice in a tick would hide a change.
    const bool changed = m_previousPoll >= 0 && value != m_previousPoll;
    m_previousPoll = value;
    return changed;
}

// ----- the statechart

void CPresserFootIdDetection::selectNone()
{
    select(false, false);
}

void CPresserFootIdDetection::readFirst()
{
    // Each reading step sets the outputs for the next one, which leaves the input a timer period
    // to follow. The setting read here was made by kInit or by readLastAndPublish().
    m_reading = readSignal();
    if (hasBothOutputs()) select(false, true);
}

void CPresserFootIdDetection::readSecond()
{
    // The weights 1, 4, 16 and 64 give each reading its own base-4 digit, provided it lies between
    // 0 and 3. Readings of 1, 2, 0 and 3 make 1 + 8 + 0 + 192 = 201.
    if (hasBothOutputs()) m_reading += 4 * readSignal();
    select(true, false);
}

void CPresserFootIdDetection::readThird()
{
    if (hasBothOutputs()) m_reading += 16 * readSignal();
    select(true, true);
}

void CPresserFootIdDetection::readLastAndPublish()
{
    if (hasBothOutputs()) m_reading += 64 * readSignal();
    // Reached every fourth tick of the scan, so every 400 ms at a TimeoutMs of 100. m_lastId is
    // set before publishId(), which looks the row up by it.
    if (m_reading != m_lastId) {
        m_lastId = m_reading;
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "PresserfootId: ", m_lastId);
        publishId();
    }
    select(false, false);
}

void CPresserFootIdDetection::announceLms()
{
    // kLmsId is looked up in m_rows like a sensor value, so it is published only if a row carries
    // it.
    m_lastId = kLmsId;
    publishId();
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(ParamId::FootRecognized, true);
}

void CPresserFootIdDetection::endLms()
{
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(ParamId::FootRecognized, false);
    // The selection has been off since kLMS was entered, so this is one unweighted reading, not a
    // sum of four.
    m_lastId = readSignal();
    publishId();
}

void CPresserFootIdDetection::announceKmt()
{
    // The next scan compares its sum with kKmtId, so the foot found after KMT counts as changed
    // even if it was the one before.
    m_lastId = kKmtId;
    publishId();
}

}  // namespace PFRPelmo2
