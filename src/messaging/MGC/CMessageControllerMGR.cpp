/*
 * Owns the message gateway from the create step until the manager is deleted. The steps build on
 * each other: initializing needs the gateway from the create step and the protocol pointer from
 * resolving relations, and terminating closes the gateway but keeps the object.
 */
#include "messaging/MGC/CMessageControllerMGR.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/MGC/CMessageGateway.h"
#include "messaging/MGC/TraceChannel.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace MGC {

namespace {
constinit SYMI::CSubSystemInstance<CMessageControllerMGR> s_instance;
}

CMessageControllerMGR::CMessageControllerMGR() = default;

CMessageControllerMGR::~CMessageControllerMGR()
{
    s_instance.clear(this);
    delete m_gateway;
}

void CMessageControllerMGR::setInstance(CMessageControllerMGR* manager)
{
    s_instance.set(manager);
}

CMessageControllerMGR* CMessageControllerMGR::getInstance()
{
    return s_instance.get();
}

void CMessageControllerMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_gateway == nullptr);
    m_gateway = new CMessageGateway(getThread());
}

bool CMessageControllerMGR::doResolveRelations()
{
    m_protocol = SPDI::ISerialProtokollMGR::getInstance();
    if (m_protocol == nullptr) {
        QEL_TRACE(MGC::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "no serial protocol: the message gateway stays closed");
    }
    // True without a protocol as well: doInitialize() then skips open(), and the gateway exists
    // without a port.
    return true;
}

void CMessageControllerMGR::doInitialize(TokenPtr)
{
    QEL_ASSERT(m_gateway != nullptr);
    if (m_protocol != nullptr) m_gateway->open(*m_protocol);
}

void CMessageControllerMGR::doTerminate()
{
    if (m_gateway != nullptr) m_gateway->close();
}

}  // namespace MGC
