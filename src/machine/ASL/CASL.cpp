/*
 * Turns the calls of the manager, the foot's commands, the timer and the mode statechart into
 * events for this object's own statechart, and holds actions and guards which that statechart
 * runs. Commands queued on the foot's runner carry this object as callback, so their outcome
 * returns as a further event. Some manager steps also touch the foot, the timer or the bus client
 * directly, before or after posting their event, and the order of those calls matters. The flags
 * for the foot's presence are shared by the actions that report it.
 */
#include "machine/ASL/CASL.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/CMode.h"
#include "machine/ASL/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PLAI/IPersistenceMGR.h"

namespace ASL {

CASL::CASL(CMode* mode, OXF::OMThread* thread)
    : OMReactive(thread), m_mode(mode), m_foot(thread),
      m_busClient(thread), m_serviceInfo(&m_foot.reader, &m_foot.writer, thread)
{
    QEL_ASSERT(mode != nullptr && thread != nullptr && thread != OXF::getMainThread());
    // The bus client and the service information keep pointers into m_foot. It is declared before
    // both and so destroyed after them, which keeps those pointers valid; keep that member order.
    m_busClient.setMainStatechart(this);
    m_busClient.setSewing(&m_foot.sewWithKmt);
    m_busClient.setSensorData(&m_foot.sensorData);
    m_mode->setBusClient(&m_busClient);
    m_serviceInfo.setCommandRunner(&m_foot.runner2);
    m_serviceInfo.setVersionQuery(&m_foot.getVersion);
    m_serviceInfo.setSerialNumberQuery(&m_foot.getSerialNumber);
    m_serviceInfo.setProductionDateQuery(&m_foot.getProductionDate);
    m_serviceInfo.setChassisNumberQuery(&m_foot.getChassisNumber);
    // Until the foot has answered, its failures are not faults of a present foot.
    CKmtCommand::setFootAbsent(true);
    makeChart(chartTable());
}

CASL::~CASL()
{
    CMsgTimerReceiver::stop();
    m_foot.close();
    // The absent flag belongs to the command class, not to this object, so it has to be put back
    // here.
    CKmtCommand::setFootAbsent(false);
}

// --- the manager's steps ----------------------------------------------------------------------

void CASL::initialize(SYMI::CConfirmationTokenPtr token)
{
    // Each part gets its own reference to the token, so the step stays open until the last of them
    // lets go. If the statechart does not start, the token is failed explicitly.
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
    // The checks run left to right: the configuration is loaded from persistence before the foot
    // reads its values from it, and a failed load skips the reading.
    return persistence != nullptr && persistence->loadObject(m_foot.configuration) && m_foot.readConfiguration();
}

bool CASL::createUartDevice()
{
    bool result = CASLMsgBusClient::isBusAvailable() && m_foot.positionNotification.init();
    // The device is created even when the bus or the position notification is not available; the
    // step still reports false then.
    return m_foot.createUartDevice() && result;
}

void CASL::calibrate()
{
    // A repeated call posts nothing until stop has cleared the flag; likewise stop does nothing
    // without a calibrate before it.
    if (m_calibrated) return;
    m_calibrated = true;
    sendOrFail(new evASLDoCalibrate);
}

void CASL::stop()
{
    if (!m_calibrated) return;
    m_calibrated = false;
    // Timer and link are shut down in the call itself, before the statechart gets the event.
    stopTimer();
    m_foot.close();
    sendOrFail(new evASLDoStop);
}

void CASL::start()
{
    if (m_kmtSewingMode) m_busClient.announceShotMode();
    m_foot.testKmtSensor.setResultsEnabled(true);
    sendOrFail(new evASLDoStart);
    // The request is remembered only in service or sewing mode, for the guard isStartRequested;
    // prepareModeChange clears it.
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
    // The token is copied here, not moved, because stopListening needs it on the next line.
    sendOrFail(new evASLDoPrepareModeChange(token));
    m_busClient.stopListening(token);
    m_foot.testKmtSensor.setResultsEnabled(false);
    m_startRequested = false;
}

void CASL::prepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    doPrepareTerminate(std::move(token));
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
    // Widened through unsigned char so that a byte above 127 stays positive: 0xE1 becomes 225, not
    // -31 where char is signed.
    sendOrFail(new evASLModeIs(static_cast<unsigned char>(mode)));
}

void CASL::pageSizeIs(std::int32_t)
{
    // No command started from here asks for the page size, so this answer is a failed check.
    QEL_ASSERT(false);
}

void CASL::modeIsStitchRegulator()
{
    // The event carries an empty token here, since this is an answer to askMode and no step of the
    // manager waits for it.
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
    // The running period is ended first, so that changing from the 1000 ms check to the 200 ms
    // poll does not leave the old one active.
    CMsgTimerReceiver::stop();
    startPeriodic(periodMs);
}

void CASL::requestMode()
{
    // Without a device or a ready stream the request is dropped, not queued; a later tick can ask
    // again.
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
    // A resolution of 0 is replaced by the default, so receivers get 0.9 and not 0.
    ASLI::CMsgASLRange::CMsgASLRangeSender::send(m_foot.configuration.getStitchLengthMin(), m_foot.configuration.getStitchLengthMax(),
                             resolution == 0.0F ? kDefaultResolution : resolution);
}

// Publishes the installed parameter at the first report and then only on a change, while a present
// foot gets its range sent on each report. Example: absent, absent, present publishes false,
// nothing, true.
void CASL::setFootAvailable(bool available)
{
    // Must come first: it compares the new state with m_footReported and m_footAvailable, which
    // are updated below.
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
        // With the flag already equal to the report, the change checks below do not publish a
        // second time.
        m_footAvailable = available;
    }
    if (!available) {
        if (m_footAvailable) {
            m_footAvailable = false;
            publishFootInstalled(false);
            trace(TCSI::Level::Info, " KmtFootIsNotAvailable ");
        }
        // Each report of an absent foot lifts an earlier forbidUpdate.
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
    // Set before the early return, so the flag follows each report even when no line is written. A
    // first report of a present foot is no change and stays silent.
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
    // The device must have been created by createUartDevice; a link that does not open is a failed
    // check too.
    QEL_ASSERT(m_foot.getDevice() != nullptr);
    const bool opened = m_foot.open();
    QEL_ASSERT(opened);
}

// --- the foot's availability ------------------------------------------------------------------

bool CASL::isApplicationMode() const
{
    // Valid only while an evASLModeIs is being taken, because it reads the mode from that event.
    return OXF::takenEvent<evASLModeIs>(*this).mode == 'a';
}

void CASL::askMode()
{
    // The answer comes back through modeIsStitchRegulator or modeIsSensorTest, which post the
    // matching event; modeIsChanging posts none.
    m_mode->getMode(this);
}

void CASL::releaseLink()
{
    // Valid only while evASLDoPrepareTerminate is being taken. The local copy keeps the step open
    // until this action has finished, and parts that keep a reference hold it open longer. The
    // link is closed last, after the service information and the foot have been told to prepare.
    const SYMI::CConfirmationTokenPtr token = OXF::takenEvent<evASLDoPrepareTerminate>(*this).token;
    if (m_kmtSewingMode) {
        m_foot.positionNotification.stop();
        m_busClient.stopListening(token);
        m_kmtSewingMode = false;
    }
    m_serviceInfo.prepareTerminate(token);
    m_foot.prepareTerminate(token);
    m_foot.close();
}

}  // namespace ASL
