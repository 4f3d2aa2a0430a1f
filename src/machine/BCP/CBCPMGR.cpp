/*
 * Builds, starts and tears down the accessory link as one subsystem and passes the system's steps
 * on to the controller and the line. The create step makes the four objects; later steps use the
 * controller and the line without null checks, so it has to come first. Two facts outlast a single
 * step: the service flag, set on entering a mode and read at start, and the supply output, found
 * while resolving relations and switched off on a power down.
 */
#include "machine/BCP/CBCPMGR.h"

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/BCP/CBCPController.h"
#include "machine/BCP/CBCPInterpreter.h"
#include "machine/BCP/CBCPLogger.h"
#include "machine/BCP/CBCPUART.h"
#include "system/PDOI/IPowerDownObserver.h"
#include "system/PDOI/IPowerDownObserverMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace BCP {

namespace {
constinit SYMI::CSubSystemInstance<CBCPMGR> s_instance;

PDOI::IPowerDownObserver* powerDownObserver()
{
    PDOI::IPowerDownObserverMGR* manager = PDOI::IPowerDownObserverMGR::getInstance();
    return manager != nullptr ? manager->getPowerDownObserver() : nullptr;
}
}  // namespace

CBCPMGR::CBCPMGR() = default;

CBCPMGR::~CBCPMGR()
{
    s_instance.clear(this);
    // After a terminate the pointers are null and this deletes nothing.
    deleteObjects();
}

void CBCPMGR::setInstance(CBCPMGR* manager)
{
    s_instance.set(manager);
}

CBCPMGR* CBCPMGR::getInstance()
{
    return s_instance.get();
}

void CBCPMGR::doCreateSubSystem()
{
    // Terminate nulls the pointers, so a create after it passes; a second create before it would
    // lose the first four objects.
    QEL_ASSERT(m_controller == nullptr);
    OXF::OMThread* thread = THMI::IThreadOwner::getThread();
    m_controller = new CBCPController(thread);
    m_interpreter = new CBCPInterpreter(thread);
    m_uart = new CBCPUART(uartName, thread);
    m_logger = new CBCPLogger;
}

bool CBCPMGR::doResolveRelations()
{
    const bool resolved = m_controller->doResolveRelations();
    resolveSupplyOutput();
    // Orders the power-down observer ahead of this manager; the callback is registered at the
    // start step, when the observer runs.
    PDOI::IPowerDownObserverMGR::getInstance();
    return resolved;
}

// A missing point, or one that is no digital output or refuses to restart, is no error.
void CBCPMGR::resolveSupplyOutput()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points == nullptr || !points->existsIOPoint(supplyOutputName)) return;
    IOPI::IDigitalOutput* output = IOPI::IDigitalOutput::fromIOPoint(points->getIOPoint(supplyOutputName));
    // Both calls must succeed before the output is remembered; otherwise the pointer stays null
    // and a power down leaves the point alone.
    if (output == nullptr || !output->disable() || !output->enable()) return;
    output->setValue(1);
    m_supplyOutput = output;
}

bool CBCPMGR::doReadConfiguration()
{
    return m_controller->doReadConfiguration();
}

void CBCPMGR::doInitialize(TokenPtr token)
{
    m_controller->doInitialize(token);
    m_uart->initialize();
    // A line without a device is no failure here, as the result of initialize is not used; a
    // statechart that does not start is.
    if (!m_uart->startBehavior()) token->fail();
}

void CBCPMGR::doEnterService(SYMI::ESYMISubModes, TokenPtr)
{
    m_serviceMode = true;
}

void CBCPMGR::doEnterProductionTest(SYMI::ESYMISubModes, TokenPtr)
{
    m_serviceMode = true;
}

void CBCPMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token)
{
    m_controller->onRunModeEntered(runMode, subMode, token);
    m_serviceMode = false;
}

void CBCPMGR::doStart()
{
    m_controller->doStart();
    if (m_serviceMode) {
        // Does nothing on a first start, since the line begins stopped; after a normal run it
        // queues the stop.
        m_uart->stop();
    } else {
        m_uart->start();
    }
    // The flag keeps a repeated start from registering twice; without an observer, or if it
    // refuses, the next start tries again.
    if (!m_powerDownRegistered) {
        if (PDOI::IPowerDownObserver* observer = powerDownObserver()) m_powerDownRegistered = observer->registerPowerDown(this);
    }
}

void CBCPMGR::doPrepareModeChange(TokenPtr token)
{
    m_controller->doPrepareModeChange(token);
}

void CBCPMGR::doPrepareTerminate(TokenPtr token)
{
    m_controller->doPrepareTerminate(token);
}

void CBCPMGR::doTerminate()
{
    if (m_powerDownRegistered) {
        if (PDOI::IPowerDownObserver* observer = powerDownObserver()) observer->unregisterPowerDown(this);
        m_powerDownRegistered = false;
    }
    m_controller->doTerminate();
    deleteObjects();
}

void CBCPMGR::onPowerDown()
{
    if (m_supplyOutput != nullptr) m_supplyOutput->setValue(0);
}

// The interpreter ends the scripts before the line goes.
void CBCPMGR::deleteObjects()
{
    delete m_controller;
    m_controller = nullptr;
    delete m_interpreter;
    m_interpreter = nullptr;
    delete m_uart;
    m_uart = nullptr;
    delete m_logger;
    m_logger = nullptr;
}

}  // namespace BCP
