/*
 * Creates the statecharts of the stitch regulation and passes the subsystem's life-cycle steps on
 * to them. doCreateSubSystem has to run first, because the later steps use m_asl and m_mode
 * without a check. Where several calls of a step need the token, only the last one takes it by
 * move. onRunModeEntered sets the flags of the main statechart before it requests a test or the
 * stitch regulator.
 */
#include "machine/ASL/CAutomaticStitchLengthMGR.h"

#include "framework/TCSI/Assertion.h"
#include "machine/ASL/CASL.h"
#include "machine/ASL/CASLUSC.h"
#include "machine/ASL/CMode.h"
#include "machine/ASL/TraceChannel.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace ASL {

namespace {
constinit SYMI::CSubSystemInstance<CAutomaticStitchLengthMGR> s_instance;
}

CAutomaticStitchLengthMGR::CAutomaticStitchLengthMGR()
{
    setSubSystemInfo("ASL", 1, 23, 45);
}

CAutomaticStitchLengthMGR::~CAutomaticStitchLengthMGR()
{
    s_instance.clear(this);
}

void CAutomaticStitchLengthMGR::setInstance(CAutomaticStitchLengthMGR* manager)
{
    s_instance.set(manager);
}

CAutomaticStitchLengthMGR* CAutomaticStitchLengthMGR::getInstance()
{
    return s_instance.get();
}

void CAutomaticStitchLengthMGR::doCreateSubSystem()
{
    // Made before CASL, whose constructor takes the pointer to it.
    m_mode = std::make_unique<CMode>(getThread());
    m_asl = std::make_unique<CASL>(m_mode.get(), getThread());
    QEL_ASSERT(m_asl != nullptr);
    // The choice is made once, here, so "SWC" has to be registered before this step to be noticed.
    // If it is, m_usc stays null.
    if (!SYM::CSystemMGR::isRegistered("SWC")) m_usc = std::make_unique<CASLUSC>(getThread());
}

bool CAutomaticStitchLengthMGR::doResolveRelations()
{
    return m_asl->createUartDevice();
}

bool CAutomaticStitchLengthMGR::doReadConfiguration()
{
    return m_asl->readConfiguration();
}

void CAutomaticStitchLengthMGR::doInitialize(TokenPtr token)
{
    m_mode->start(token);
    m_asl->initialize(std::move(token));
}

void CAutomaticStitchLengthMGR::doCalibrate(TokenPtr)
{
    m_asl->calibrate();
}

void CAutomaticStitchLengthMGR::doStart()
{
    m_asl->start();
}

void CAutomaticStitchLengthMGR::doPrepareModeChange(TokenPtr token)
{
    m_asl->prepareModeChange(token);
    m_mode->prepareModeChange(std::move(token));
}

void CAutomaticStitchLengthMGR::doPrepareTerminate(TokenPtr token)
{
    m_asl->prepareTerminate(token);
    m_mode->prepareModeChange(token);
    m_mode->prepareTerminate(std::move(token));
}

void CAutomaticStitchLengthMGR::doTerminate()
{
    m_mode.reset();
    m_asl.reset();
}

void CAutomaticStitchLengthMGR::doEnterProductionTest(SYMI::ESYMISubModes, TokenPtr)
{
    m_asl->stopTimer();
}

void CAutomaticStitchLengthMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token)
{
    // In these two sub-modes the link is only stopped; the run mode and the flags set in the other
    // branch keep their earlier values.
    if (subMode == SYMI::CalibrateThreadTension || subMode == SYMI::DifferenceWeightMeasurement) {
        m_asl->stop();
    } else {
        m_asl->calibrate();
        m_asl->setRunMode(runMode);
        // Both flags start from false, so a case sets only what it needs. Going from
        // StitchRegulatorKMTSewing to SensorKMT, for example, ends with service mode on and KMT
        // sewing off.
        m_asl->setServiceMode(false);
        m_asl->setKmtSewingMode(false);
        switch (subMode) {
        case SYMI::SensorKMT:
            m_asl->setServiceMode(true);
            m_asl->testKmtSensor(token);
            m_mode->testKmtSensor(token);
            break;
        case SYMI::StitchRegulatorKMTSewing:
        case SYMI::StitchRegulatorFreeHand:
        case SYMI::TestStartStopUnit:
            m_asl->setServiceMode(runMode == SYMI::Service);
            m_asl->setKmtSewingMode(subMode == SYMI::StitchRegulatorKMTSewing);
            m_asl->enterStitchRegulatorMode(token);
            m_mode->enterStitchRegulatorMode(token);
            break;
        case SYMI::KMTFirmwareAutoUpdate: m_asl->setAutoUpdateSubMode(true); break;
        default: m_asl->setAutoUpdateSubMode(false); break;
        }
    }
    // Outside the branches because the measurement sub-modes need it too: they have no run
    // control, so the link releases the one it holds.
    if (m_usc) m_usc->switchUpperShaftControl(runMode, subMode);
}

}  // namespace ASL
