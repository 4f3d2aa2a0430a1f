/*
 * Owns the bus client and the service of the data exchange and takes them through the subsystem's
 * steps. The bus client is made first because the service is built on a reference to it, and the
 * two are deleted in the opposite order. Between the initialise and terminate steps, start and run
 * mode calls are passed on to the service.
 */
#include "machine/ADX/CDataExchangeMGR.h"

#include "framework/TCSI/Assertion.h"
#include "machine/ADX/CADXMsgBusClient.h"
#include "machine/ADX/CService.h"
#include "machine/ADX/TraceChannel.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "persistence/SDDI/IDeviceMGR.h"

namespace ADX {

CDataExchangeMGR::CDataExchangeMGR() = default;

CDataExchangeMGR::~CDataExchangeMGR()
{
    // Both are null after doTerminate, so this deletes something only when that step did not run.
    delete m_service;
    delete m_busClient;
}

void CDataExchangeMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_busClient == nullptr);
    m_busClient = new CADXMsgBusClient(getThread());
}

bool CDataExchangeMGR::doResolveRelations()
{
    MSBI::IMsgBusMGR* bus = MSBI::IMsgBusMGR::getInstance();
    const bool resolved = bus != nullptr && bus->getMsgBus() != nullptr && SDDI::IDeviceMGR::getInstance() != nullptr;
    if (!resolved) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "the data exchange needs the message bus and the device manager");
    }
    return resolved;
}

void CDataExchangeMGR::doInitialize(TokenPtr)
{
    // Needs the create step before it, and a terminate step before it may run again.
    QEL_ASSERT(m_busClient != nullptr && m_service == nullptr);
    m_service = new CService(*m_busClient, getThread());
    m_service->setManager(this);
    m_busClient->MSBI::CMsgHandler::subscribe(1);
    m_busClient->startBehavior();
    m_service->queueMachineState(0);
}

void CDataExchangeMGR::onSystemInitialized()
{
    // A later start is ignored by the service.
    doStart();
}

void CDataExchangeMGR::doStart()
{
    if (m_service != nullptr) m_service->start();
}

void CDataExchangeMGR::onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr)
{
    // A mode entered before the service exists, or after terminate, is dropped.
    if (m_service != nullptr) m_service->setRunMode(runMode, subMode);
}

void CDataExchangeMGR::doPrepareTerminate(TokenPtr)
{
    // Only the subscription ends here; both objects live on until doTerminate.
    if (m_busClient != nullptr) m_busClient->MSBI::CMsgHandler::unsubscribe();
}

void CDataExchangeMGR::doTerminate()
{
    delete m_service;
    m_service = nullptr;
    delete m_busClient;
    m_busClient = nullptr;
}

}  // namespace ADX
