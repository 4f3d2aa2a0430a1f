#include "machine/ASL/CASL.h"

#include "framework/OXF/OXF.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CMode.h"
#include "machine/ASL/CASLStates.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace ASL {

namespace {

bool isHelper(int state)
{
    return state >= CASL::kDoStartSensorTest && state <= CASL::kDoCheckAvailability6;
}

}  // namespace

CASL::CASL(CMode* mode, OXF::OMThread* thread)
    : OMReactive(thread), m_mode(mode), m_foot(thread),
      m_busClient(thread), m_serviceInfo(&m_foot.reader, &m_foot.writer, thread), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(mode != nullptr && thread != nullptr && thread != OXF::getMainThread());
    m_busClient.setMainStatechart(this);
    m_busClient.setSewing(&m_foot.sewWithKmt);
    m_mode->setBusClient(&m_busClient);
    m_serviceInfo.setCommandRunner(&m_foot.runner2);
    m_serviceInfo.setVersionQuery(&m_foot.getVersion);
    m_serviceInfo.setSerialNumberQuery(&m_foot.getSerialNumber);
    m_serviceInfo.setProductionDateQuery(&m_foot.getProductionDate);
    m_serviceInfo.setChassisNumberQuery(&m_foot.getChassisNumber);
    // Until the foot has answered, its failures are not faults of a present foot.
    CKmtCommand::setFootAbsent(true);
    setRootState(&m_states->root());
}

CASL::~CASL()
{
    CMsgTimerReceiver::stop();
    m_foot.close();
    CKmtCommand::setFootAbsent(false);
}

// --- the manager's steps ----------------------------------------------------------------------

void CASL::initialize(SYMI::CConfirmationTokenPtr token)
{
    m_busClient.start(token);
    m_foot.start(token);
    m_serviceInfo.start(token);
    if (startBehavior()) return;
    trace(TCSI::Level::Info, "CASL: startBehavior failed");
    token->fail();
}

bool CASL::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(m_foot.configuration) && m_foot.readConfiguration();
}

bool CASL::createUartDevice()
{
    bool result = CASLMsgBusClient::isBusAvailable() && m_foot.positionNotification.init();
    return m_foot.createUartDevice() && result;
}

void CASL::calibrate()
{
    if (m_calibrated) return;
    m_calibrated = true;
    sendOrFail(new evASLDoCalibrate);
}

void CASL::stop()
{
    if (!m_calibrated) return;
    m_calibrated = false;
    stopTimer();
    m_foot.close();
    sendOrFail(new evASLDoStop);
}

void CASL::start()
{
    if (m_kmtSewingMode) m_busClient.announceShotMode();
    m_foot.testKmtSensor.setResultsEnabled(true);
    sendOrFail(new evASLDoStart);
    if (m_serviceMode || m_kmtSewingMode) m_startRequested = true;
}

void CASL::enterStitchRegulatorMode(SYMI::CConfirmationTokenPtr token)
{
    m_foot.positionNotification.start();
    sendOrFail(new evASLDoEnterStitchRegulatorMode(std::move(token)));
}

void CASL::testKmtSensor(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLTestKmtSensor(std::move(token)));
}

void CASL::prepareModeChange(SYMI::CConfirmationTokenPtr token)
{
    if (m_kmtSewingMode) m_foot.positionNotification.stop();
    sendOrFail(new evASLDoPrepareModeChange(token));
    m_busClient.stopListening(token);
    m_foot.testKmtSensor.setResultsEnabled(false);
    m_startRequested = false;
}

void CASL::prepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

void CASL::stopTimer()
{
    CMsgTimerReceiver::stop();
}

void CASL::startDownload()
{
    sendOrFail(new evASLdoStartDownload);
}

void CASL::startKmtTest()
{
    sendOrFail(new evASLStartKMTTest);
}

bool CASL::isIn(State state) const
{
    return m_states->isIn(state);
}

// --- notifications ----------------------------------------------------------------------------

void CASL::applicationStarted()
{
    sendOrFail(new evASLApplicationStarted);
}

void CASL::commandDone()
{
    sendOrFail(new evASLCommandDone);
}

void CASL::commandFailed()
{
    sendOrFail(new evASLCommandFailed);
}

void CASL::commandTimeout()
{
    sendOrFail(new evASLCommandTimeout);
}

void CASL::downloadIsNecessary()
{
    sendOrFail(new evASLDownloadIsNecessary);
}

void CASL::modeIs(char mode)
{
    sendOrFail(new evASLModeIs(static_cast<unsigned char>(mode)));
}

void CASL::pageSizeIs(std::int32_t)
{
    QEL_ASSERT(false);
}

void CASL::modeIsStitchRegulator()
{
    sendOrFail(new evASLDoEnterStitchRegulatorMode);
}

void CASL::modeIsSensorTest()
{
    sendOrFail(new evASLTestKmtSensor);
}

void CASL::receive(const MSGI::CMsgTimer&)
{
    sendOrFail(new evASLTimeElapsed);
}

// --- shared actions ---------------------------------------------------------------------------

void CASL::startTimer(std::uint32_t periodMs)
{
    CMsgTimerReceiver::stop();
    startPeriodic(periodMs);
}

void CASL::requestMode()
{
    if (m_foot.getDevice() != nullptr && m_foot.reader.isStreamReady()) m_foot.runner1.addCommand(m_foot.getMode.get(), this);
}

void CASL::runInitKmtFoot()
{
    m_foot.runner1.addCommand(&m_foot.init, this);
}

void CASL::runDownload()
{
    m_foot.runner1.addCommand(&m_foot.download, this);
}

void CASL::requestServiceInfo()
{
    m_foot.runner1.addCommand(&m_serviceInfo, this);
}

void CASL::publishFootInstalled(bool available)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(
        MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kPresserFootInstalled, new PARI::CVariant(available))));
}

void CASL::sendRange()
{
    const float resolution = m_foot.versions.getResolutionY(0);
    ASLI::CMsgASLRange::CMsgASLRangeSender::send(m_foot.configuration.getStitchLengthMin(), m_foot.configuration.getStitchLengthMax(),
                             resolution == 0.0F ? kDefaultResolution : resolution);
}

void CASL::setFootAvailable(bool available)
{
    sayFootPresence(available);
    if (!m_footReported) {
        m_footReported = true;
        publishFootInstalled(available);
        if (available) {
            sendRange();
            trace(TCSI::Level::Info, " KmtFootIsAvailable ");
        } else {
            trace(TCSI::Level::Info, " KmtFootIsNotAvailable ");
            m_updateAllowed = true;
        }
        m_footAvailable = available;
    }
    if (!available) {
        if (m_footAvailable) {
            m_footAvailable = false;
            publishFootInstalled(false);
            trace(TCSI::Level::Info, " KmtFootIsNotAvailable ");
        }
        m_updateAllowed = true;
        return;
    }
    if (!m_footAvailable) {
        m_footAvailable = true;
        publishFootInstalled(true);
        trace(TCSI::Level::Info, " KmtFootIsAvailable ");
    }
    sendRange();
}

void CASL::sayFootPresence(bool available)
{
    // Once for an absent foot, and again at each change; the failures of its queries are Info
    // lines while it is absent.
    const bool change = m_footReported ? available != m_footAvailable : !available;
    CKmtCommand::setFootAbsent(!available);
    if (!change) return;
    if (available) {
        trace(TCSI::Level::Warning, "the sensor foot answers again: stitch regulation works");
    } else {
        trace(TCSI::Level::Warning, "the sensor foot does not answer (uartKmt): it counts as absent, stitch regulation is off "
              "until it is plugged in (operating item SensorFootConnected)");
    }
}

void CASL::displayCheckFoot()
{
    UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender::send(kCheckFootBox, m_foot.configuration.getMsgCheckKmtFoot());
    trace(TCSI::Level::Error, "Display Message CheckFoot");
}

void CASL::openLink()
{
    QEL_ASSERT(m_foot.getDevice() != nullptr);
    const bool opened = m_foot.open();
    QEL_ASSERT(opened);
}

void CASL::releaseLink(const SYMI::CConfirmationTokenPtr& token)
{
    if (m_kmtSewingMode) {
        m_foot.positionNotification.stop();
        m_busClient.stopListening(token);
        m_kmtSewingMode = false;
    }
    m_serviceInfo.prepareTerminate(token);
    m_foot.prepareTerminate(token);
    m_foot.close();
}

// --- the statechart ---------------------------------------------------------------------------

void CASL::entryAction(int state)
{
    if (isHelper(state)) {
        incNullConfig();
        return;
    }
    switch (state) {
    case kWorking: trace(TCSI::Level::Info, "CASL is working"); break;
    case kWaitStart: trace(TCSI::Level::Info, "CASL is waitStart(ing)"); break;
    case kInitializing: trace(TCSI::Level::Info, "initializing"); break;
    case kGettingInfo: trace(TCSI::Level::Info, "gettingInfo"); break;
    case kApplicationIsStarted: trace(TCSI::Level::Info, "applicationIsStarted"); break;
    case kApplicationIsStartedIdle: startTimer(m_idlePollPeriodMs); break;
    case kCheckingAvailability: trace(TCSI::Level::Info, "checkingAvailability"); break;
    case kApplicationIsNotStarted: trace(TCSI::Level::Info, "applicationIsNotStarted"); break;
    case kKmtSewingRequested: trace(TCSI::Level::Info, "kmtSewingRequested"); break;
    case kSewingWithKmt: trace(TCSI::Level::Info, "sewingWithKmt"); break;
    case kRunning: trace(TCSI::Level::Info, "running"); break;
    case kTestingKMTSensor: trace(TCSI::Level::Info, "testingKMTSensor"); break;
    case kUpdatMode: trace(TCSI::Level::Info, "UpdatMode"); break;
    case kState188: incNullConfig(); break;
    case kInit: trace(TCSI::Level::Info, "CASL UpdatMode init"); break;
    case kIdle:
        trace(TCSI::Level::Info, "CASL UpdatMode idle");
        sendOrFail(new evASLDownloadFailed);
        break;
    case kDownloadingUpdateKMTSoftware: trace(TCSI::Level::Info, "CASL UpdatMode downloadingUpdateKMTSoftware"); break;
    default: break;
    }
}

void CASL::exitAction(int state)
{
    if (isHelper(state)) {
        decNullConfig();
        return;
    }
    switch (state) {
    case kApplicationIsStartedIdle: stopTimer(); break;
    case kState188:
        decNullConfig();
        stopTimer();
        break;
    case kUpdatMode:
        m_awaitingSystemModeChange = false;
        m_updateRequestRefused = false;
        break;
    default: break;
    }
}

int CASL::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->state(kWaitStart).enterDefault();
    case kWorking:
        openLink();
        requestMode();
        return m_states->state(kCheckAvailability).enterDefault();
    case kCheckAvailability:
        startTimer(m_checkPeriodMs);
        return m_states->state(kApplicationIsNotStarted).enterDefault();
    case kApplicationIsStarted: return m_states->state(kApplicationIsStartedIdle).enterDefault();
    case kInitializing: return m_states->state(kGettingInfo).enterDefault();
    case kSewingWithKmt: return m_states->state(kRunning).enterDefault();
    case kTestingKMTSensor: return m_states->state(kTestingKMTSensorRunning).enterDefault();
    case kUpdatMode:
        startTimer(m_checkPeriodMs);
        return m_states->state(kState188).enterDefault();
    default: return 0;
    }
}

int CASL::takeEventIn(int state)
{
    if (const int taken = takeRequestIn(state)) return taken;
    if (const int taken = takeUpdateIn(state)) return taken;
    return takeAvailabilityIn(state);
}

int CASL::takeAvailabilityIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    if (isHelper(state)) {
        if (!is(OXF::OMNullEventId)) return 0;
        if (state == kDoStartSensorTest) return m_states->transit(kCheckAvailability, kTestingKMTSensor);
        if (state == kDoStartKmtSewing || state == kStartedDoStartKmtSewing) {
            return m_states->transit(kCheckAvailability, kSewingWithKmt);
        }
        return m_states->transit(kCheckAvailability, kInitializing);
    }
    switch (state) {
    case kWaitStart:
        if (is(evASLDoCalibrate::eventId)) return m_states->transit(kWaitStart, kWorking);
        return 0;
    case kWorking:
        if (is(evASLDoStop::eventId)) return m_states->transit(kWorking, kWaitStart);
        if (is(evASLDoPrepareTerminate::eventId)) {
            const SYMI::CConfirmationTokenPtr token = static_cast<const evASLDoPrepareTerminate&>(*event).token;
            return m_states->transit(kWorking, kTerminationPrepared, [&] { releaseLink(token); });
        }
        return 0;
    case kCheckAvailability:
        if (is(evASLModeIs::eventId)) {
            return m_states->transit(kCheckAvailability, kInitializing, [this] {
                runInitKmtFoot();
                stopTimer();
            });
        }
        return 0;
    case kApplicationIsNotStarted:
        if (is(evASLTimeElapsed::eventId)) {
            requestMode();
            return eventConsumed;
        }
        if (is(evASLCommandTimeout::eventId)) {
            // The sensor UARTs here need no recovery.
            setFootAvailable(false);
            return eventConsumed;
        }
        if (is(evASLCommandFailed::eventId)) {
            return m_states->transit(kCheckAvailability, kInitializing, [this] {
                runInitKmtFoot();
                stopTimer();
            });
        }
        if (is(evASLTestKmtSensor::eventId) || is(evASLDoEnterStitchRegulatorMode::eventId) ||
            is(evASLStartKMTTest::eventId)) {
            displayCheckFoot();
            return eventConsumed;
        }
        return 0;
    case kApplicationIsStartedIdle:
        if (is(evASLTimeElapsed::eventId)) {
            return m_states->transit(kApplicationIsStartedIdle, kCheckingAvailability, [this] { requestMode(); });
        }
        return 0;
    case kCheckingAvailability:
        if (is(evASLModeIs::eventId)) {
            if (static_cast<const evASLModeIs&>(*event).mode == 'a') {
                return m_states->transit(kCheckingAvailability, kApplicationIsStartedIdle, [this] { m_mode->getMode(this); });
            }
            return m_states->transit(kCheckingAvailability, kDoCheckAvailability, [this] { runInitKmtFoot(); });
        }
        if (is(evASLCommandTimeout::eventId)) {
            return m_states->transit(kCheckingAvailability, kDoCheckAvailability3, [this] { runInitKmtFoot(); });
        }
        if (is(evASLCommandFailed::eventId)) {
            return m_states->transit(kCheckingAvailability, kDoCheckAvailability2, [this] { runInitKmtFoot(); });
        }
        return 0;
    case kInitializing:
        if (is(evASLApplicationStarted::eventId)) {
            return m_states->transit(kInitializing, kGettingInfo, [this] {
                setFootAvailable(true);
                requestServiceInfo();
            });
        }
        if (is(evASLCommandDone::eventId)) {
            return m_states->transit(kInitializing, kApplicationIsStarted, [this] { m_updateSystemModeRequested = false; });
        }
        if (is(evASLCommandFailed::eventId)) {
            return m_states->transit(kInitializing, kCheckAvailability, [this] { setFootAvailable(false); });
        }
        return 0;
    case kTerminationPrepared: return eventConsumed;
    default: return 0;
    }
}

}  // namespace ASL
