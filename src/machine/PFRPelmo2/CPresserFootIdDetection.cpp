#include "machine/PFRPelmo2/CPresserFootIdDetection.h"

#include <optional>

#include "framework/OXF/OMStateOf.h"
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
    if (value == nullptr || !value->isBool()) return std::nullopt;
    return value->getBool();
}

}  // namespace

struct CPresserFootIdDetection::CStates {
    using Leaf = OXF::OMLeafStateOf<CPresserFootIdDetection>;
    using Or = OXF::OMOrStateOf<CPresserFootIdDetection>;
    explicit CStates(CPresserFootIdDetection& o)
        : root(o, kRoot), detection(o, kDetection, &root), init(o, kInit, &detection, &root), get00(o, kGet00, &detection, &root),
          get01(o, kGet01, &detection, &root), get10(o, kGet10, &detection, &root), get11(o, kGet11, &detection, &root),
          presserfootDown(o, kPresserfootDown, &root), driveStopped(o, kDriveStopped, &presserfootDown, &root),
          driveRunning(o, kDriveRunning, &presserfootDown, &root), lms(o, kLMS, &root), startLMS(o, kStartLMS, &lms, &root),
          runLMS(o, kRunLMS, &lms), polling(o, kPolling, &runLMS, &root), isLMS(o, kIsLMS, &runLMS, &root),
          kmt(o, kKMT, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CPresserFootIdDetection> root;
    Or detection;
    Leaf init, get00, get01, get10, get11;
    Or presserfootDown;
    Leaf driveStopped, driveRunning;
    Or lms;
    Leaf startLMS;
    Or runLMS;
    Leaf polling, isLMS, kmt;

    OXF::OMState* of(State state)
    {
        OXF::OMState* const all[] = {&root, &detection, &init, &get00, &get01, &get10, &get11, &presserfootDown,
                                     &driveStopped, &driveRunning, &lms, &startLMS, &runLMS, &polling, &isLMS, &kmt};
        return all[state];
    }
};

CPresserFootIdDetection::CPresserFootIdDetection() : m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CPresserFootIdDetection::~CPresserFootIdDetection()
{
    CMsgTimerReceiver::stop();
    cancelEvents();
    deleteRows();
}

void CPresserFootIdDetection::deleteRows()
{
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
    take(toLeaveIsLMS);
}

// ----- reading

std::int32_t CPresserFootIdDetection::readSignal()
{
    std::int32_t value = 0;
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
    const bool changed = m_previousPoll >= 0 && value != m_previousPoll;
    m_previousPoll = value;
    return changed;
}

// ----- the statechart

bool CPresserFootIdDetection::isIn(State state) const
{
    return m_states->of(state)->isIn();
}

void CPresserFootIdDetection::entryAction(int state)
{
    const bool both = hasBothOutputs();
    switch (state) {
    case kInit:
    case kPresserfootDown:
    case kLMS: select(false, false); break;
    case kGet00:
        m_reading = readSignal();
        if (both) select(false, true);
        break;
    case kGet01:
        if (both) m_reading += 4 * readSignal();
        select(true, false);
        break;
    case kGet10:
        if (both) m_reading += 16 * readSignal();
        select(true, true);
        break;
    case kGet11:
        if (both) m_reading += 64 * readSignal();
        if (m_reading != m_lastId) {
            m_lastId = m_reading;
            QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "PresserfootId: ", m_lastId);
            publishId();
        }
        select(false, false);
        break;
    case kPolling: m_previousPoll = -1; break;
    case kIsLMS:
        m_lastId = kLmsId;
        publishId();
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(ParamId::FootRecognized, true);
        break;
    case kKMT:
        m_lastId = kKmtId;
        publishId();
        break;
    default: break;
    }
}

void CPresserFootIdDetection::exitAction(int state)
{
    if (state != kIsLMS) return;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(ParamId::FootRecognized, false);
    m_lastId = readSignal();
    publishId();
}

int CPresserFootIdDetection::defaultTransition(int state)
{
    switch (state) {
    case kPresserfootDown: return m_states->driveStopped.enterDefault();
    case kLMS: return m_states->startLMS.enterDefault();
    case kRunLMS: return m_states->polling.enterDefault();
    case kDetection: return m_states->init.enterDefault();
    default: return m_states->detection.enterDefault();
    }
}

int CPresserFootIdDetection::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    auto is = [event](Event id) { return event->isTypeOf(id); };
    CStates& s = *m_states;
    OXF::OMState& self = *s.of(static_cast<State>(state));
    // Leaving LMS or KMT: the remembered foot position decides.
    OXF::OMState& footState = m_footUp ? static_cast<OXF::OMState&>(s.detection) : s.presserfootDown;
    switch (state) {
    case kDetection:
        if (is(toPresserfootDown)) return OXF::transit(self, s.presserfootDown);
        if (is(toEnterKMT)) return OXF::transit(self, s.kmt);
        if (is(toEnterLMS)) return OXF::transit(self, s.lms);
        break;
    case kInit:
        if (is(toTimer)) return OXF::transit(self, s.get00);
        break;
    case kGet00:
        if (is(toTimer)) return OXF::transit(self, s.get01);
        break;
    case kGet01:
        if (is(toTimer)) return OXF::transit(self, s.get10);
        break;
    case kGet10:
        if (is(toTimer)) return OXF::transit(self, s.get11);
        break;
    case kGet11:
        if (is(toTimer)) return OXF::transit(self, s.get00);
        break;
    case kPresserfootDown:
        if (is(toPresserfootUp)) return OXF::transit(self, s.detection);
        break;
    case kDriveStopped:
        if (is(toEnterLMS)) return OXF::transit(s.presserfootDown, s.lms);
        if (is(toEnterKMT)) return OXF::transit(s.presserfootDown, s.kmt);
        if (is(toStartMainDrive)) return OXF::transit(self, s.driveRunning);
        break;
    case kDriveRunning:
        if (is(toStopMainDrive)) return OXF::transit(self, s.driveStopped);
        break;
    case kLMS:
        if (is(toEnterKMT)) return OXF::transit(self, s.kmt);
        if (is(toLeaveLMS)) return OXF::transit(self, footState);
        break;
    case kStartLMS:
        if (is(toEnterLMSDetection)) return OXF::transit(self, s.runLMS);
        break;
    case kRunLMS:
        if (is(toLeaveLMSDetection)) return OXF::transit(self, s.startLMS);
        break;
    case kPolling:
        if (is(toTimer) && hasInputChanged()) return OXF::transit(self, s.isLMS);
        break;
    case kIsLMS:
        if (is(toPresserfootDown) || is(toLeaveIsLMS)) return OXF::transit(self, s.polling);
        break;
    case kKMT:
        if (is(toEnterLMS)) return OXF::transit(self, s.lms);
        if (is(toLeaveKMT)) return OXF::transit(self, footState);
        break;
    default: break;
    }
    return 0;
}

}  // namespace PFRPelmo2
