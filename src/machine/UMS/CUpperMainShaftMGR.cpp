/*
 * Builds the drive's object graph in phases and takes it down again. doCreateSubSystem makes the
 * objects, doResolveRelations then connects them by raw pointer, and configuration, initialisation
 * and statechart start follow on the finished graph. The unique_ptr members own the objects, so
 * the pointers passed between them are valid only until doTerminate.
 */
#include "machine/UMS/CUpperMainShaftMGR.h"

#include "framework/TCSI/Assertion.h"
#include "machine/UMS/CCurrentObserver.h"
#include "machine/UMS/CDrive.h"
#include "machine/UMS/CMinTimeManager.h"
#include "machine/UMS/CMoveToWindowFastHandler.h"
#include "machine/UMS/CPositionController.h"
#include "machine/UMS/CSpeedMeasuring.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "messaging/MSGI/IMsgReceiver.h"
#include "system/EXMI/IExmMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace UMS {

namespace {
// constinit demands constant initialisation, so the holder is ready before the constructors of
// other static objects run.
constinit SYMI::CSubSystemInstance<CUpperMainShaftMGR> s_instance;
}

CUpperMainShaftMGR::CUpperMainShaftMGR() = default;

CUpperMainShaftMGR::~CUpperMainShaftMGR()
{
    // Also covers a manager that was not terminated before; after an earlier doTerminate the
    // pointers are null and the call does nothing.
    doTerminate();
    s_instance.clear(this);
}

void CUpperMainShaftMGR::setInstance(CUpperMainShaftMGR* manager)
{
    s_instance.set(manager);
}

CUpperMainShaftMGR* CUpperMainShaftMGR::getInstance()
{
    return s_instance.get();
}

void CUpperMainShaftMGR::doCreateSubSystem()
{
    OXF::OMThread* thread = getThread();
    m_windowEncoderManager = std::make_unique<CWindowEncoderManager>(thread);
    m_positionController = MSGI::makeSubscribed<CPositionController>(thread);
    m_drive = std::make_unique<CDrive>(thread);
    m_minTimeManager = std::make_unique<CMinTimeManager>(thread);
    m_speedMsgHandler = std::make_unique<CSpeedMsgHandler>(thread);
    // The observer takes the drive's pointer at construction, so the drive has to be made first.
    m_currentObserver = std::make_unique<CCurrentObserver>(m_drive.get(), thread);
    m_fastHandler = MSGI::makeSubscribed<CMoveToWindowFastHandler>();
}

bool CUpperMainShaftMGR::doResolveRelations()
{
    // The controller and the drive point at each other, as do the controller and the minimum-time
    // manager, so wiring waits until all exist.
    m_positionController->setManager(m_windowEncoderManager.get());
    m_positionController->setDrive(m_drive.get());
    m_positionController->setMinTimeManager(m_minTimeManager.get());
    m_drive->setPositionController(m_positionController.get());
    m_minTimeManager->setPositionController(m_positionController.get());
    m_windowEncoderManager->setMinTimeCB(m_minTimeManager.get());
    m_windowEncoderManager->resolveRelations();
    m_drive->createComponents();
    m_currentObserver->createPowerEvaluator();
    EXMI::IExmMGR::getInstance();
    return true;
}

bool CUpperMainShaftMGR::doReadConfiguration()
{
    // Each result is stored before it is combined: chained directly, && would skip the remaining
    // readers once one returned false.
    const bool drive = m_drive->readConfiguration();
    const bool windows = m_windowEncoderManager->readConfiguration();
    const bool controller = m_positionController->readConfiguration();
    const bool minTime = m_minTimeManager->readConfiguration();
    const bool current = m_currentObserver->readConfiguration();
    return drive && windows && controller && minTime && current;
}

void CUpperMainShaftMGR::doInitialize(TokenPtr token)
{
    m_drive->initialize(token);
    m_windowEncoderManager->initialize(token);
    m_positionController->initialize(token);
    m_currentObserver->initialize(token);
    // startBehavior stays outside the assertion, so it runs even if the macro does not evaluate
    // its argument.
    const bool driveStarted = m_drive->startBehavior();
    QEL_ASSERT(driveStarted);
    const bool controllerStarted = m_positionController->startBehavior();
    QEL_ASSERT(controllerStarted);
    const bool minTimeStarted = m_minTimeManager->startBehavior();
    QEL_ASSERT(minTimeStarted);
    if (!m_speedMsgHandler->initialize()) token->fail();
}

void CUpperMainShaftMGR::doTerminate()
{
    m_fastHandler.reset();
    // The current observer and the controller were both given the drive's pointer, so they go
    // before it.
    m_currentObserver.reset();
    m_positionController.reset();
    m_drive.reset();
    m_speedMsgHandler.reset();
    // The windows outlive the minimum-time manager, whose stops still unregister from them.
    if (m_windowEncoderManager) m_windowEncoderManager->forgetMinTimeCB();
    m_minTimeManager.reset();
    m_windowEncoderManager.reset();
}

void CUpperMainShaftMGR::onFatalError()
{
    // Null before creation and after termination, when a fatal error is ignored.
    if (m_positionController) m_positionController->onFatalError();
}

}  // namespace UMS
