#include "system/TCS/CTraceControlMGR.h"

#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "system/SYMI/CSubSystemInstance.h"
#include "system/TCS/CProtokollCallbacks.h"
#include "system/TCS/CTraceController.h"
#include "system/TCS/MonitorProtocol.h"

// The trace package implements the trace control manager, so its setter lives here.
void TCSI::ITraceControlMgr::setInstance(ITraceControlMgr* manager)
{
    auto* traceControl = dynamic_cast<TCS::CTraceControlMGR*>(manager);
    QEL_ASSERT(traceControl != nullptr);
    TCS::CTraceControlMGR::storeInstance(traceControl);
}

namespace TCS {

namespace {
constinit SYMI::CSubSystemInstance<CTraceControlMGR> s_instance;
}

CTraceControlMGR::CTraceControlMGR() = default;

CTraceControlMGR::~CTraceControlMGR()
{
    s_instance.clear(this);
    if (TCSI::getTraceControlMgr() == this) TCSI::setTraceControlMgr(nullptr);
    // The controller it replaced (the program entry's console stand-in, or none) takes the
    // lines of later managers. The controller goes only when no thread is inside it or holds a
    // writer of its parts; one still in use after the wait is left alone rather than deleted
    // under its user.
    if (m_controller != nullptr &&
        TCSI::uninstallTraceController(m_controller, m_replaced, uninstallWaitMs)) {
        delete m_controller;
    }
    m_controller = nullptr;
    delete m_monitorCB;
    delete m_traceCB;
}

void CTraceControlMGR::storeInstance(CTraceControlMGR* manager)
{
    s_instance.set(manager);
}

CTraceControlMGR* CTraceControlMGR::getInstance()
{
    return s_instance.get();
}

void CTraceControlMGR::doCreateSubSystem()
{
    m_controller = new CTraceController(getThread());
    m_replaced = TCSI::getTraceController();
    TCSI::setTraceController(m_controller);
    TCSI::setTraceControlMgr(this);
}

void CTraceControlMGR::doInitialize(TokenPtr)
{
    QEL_ASSERT(m_controller != nullptr);
    m_monitorCB = new CMonitorCB;
    m_traceCB = new CTraceCB;
    const bool started = m_controller->startBehavior();
    m_monitorCB->setTraceController(m_controller);
    m_traceCB->setTraceController(m_controller);
    SPDI::ISerialProtokollMGR* protocol = SPDI::ISerialProtokollMGR::getInstance();
    QEL_ASSERT(protocol != nullptr);
    SPDI::IProtokollPort* tracePort = protocol->registerProtokollCB(MonitorProtocol::tracePortId, m_traceCB);
    QEL_ASSERT(tracePort != nullptr);
    m_controller->setTracePort(tracePort);
    SPDI::IProtokollPort* monitorPort = protocol->registerProtokollCB(MonitorProtocol::monitorPortId, m_monitorCB);
    QEL_ASSERT(monitorPort != nullptr);
    m_controller->setMonitorPort(monitorPort);
    QEL_ASSERT(started);
}

void CTraceControlMGR::doCalibrate(TokenPtr) {}

TCSI::ITraceController* CTraceControlMGR::getTraceController()
{
    return m_controller;
}

}  // namespace TCS
