/*
 * Stacks two protocol contexts and starts and stops them with the subsystem. Monitor's bytes go
 * through m_tunnel, a byte channel on top of a port of Main, so Main is built and started first
 * and Monitor is stopped first. Registration asks the contexts in turn and wraps the core it gets
 * in a port.
 */
#include "messaging/SPDS/CSerialProtokollMGR.h"

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/ICommunicationChannel.h"
#include "io/IOPI/IIOPointMGR.h"
#include "messaging/SPDS/CCommunicationChannelProtokollPort.h"
#include "messaging/SPDS/CSpdCommunicationChannelContext.h"
#include "messaging/SPDS/CSpdProtokollPort.h"
#include "messaging/SPDS/TraceChannel.h"

namespace SPDS {

CSerialProtokollMGR::CSerialProtokollMGR() = default;

// Monitor uses m_tunnel as its channel and Main as its carrier, so both contexts are stopped
// before anything is deleted, and each object goes only after the context that points to it.
CSerialProtokollMGR::~CSerialProtokollMGR()
{
    clearInstance(this);
    if (m_monitor) m_monitor->stop();
    if (m_main) m_main->stop();
    m_tunnelPort.reset();
    m_monitor.reset();
    m_tunnel.reset();
    m_main.reset();
}

void CSerialProtokollMGR::doCreateSubSystem()
{
    QEL_ASSERT(m_main == nullptr);
    using Range = CSpdCommunicationChannelContext::CIdRange;
    m_main = std::make_unique<CSpdCommunicationChannelContext>("Main", std::vector<Range>{{1, 79}, {89, 255}}, false,
                                                              getThread());
    m_monitor = std::make_unique<CSpdCommunicationChannelContext>("Monitor", std::vector<Range>{{80, 88}}, true,
                                                                 getThread());
    m_monitor->setCarrier(m_main.get());
    m_tunnel = std::make_unique<CCommunicationChannelProtokollPort>();
    // The last argument marks the port as a carrier: its messages are exempt from Main's send
    // queue limit, so a full queue does not refuse Monitor's stream.
    m_tunnelPort = std::make_unique<CSpdProtokollPort>(m_main->registerCallback(tunnelId, m_tunnel.get(), true));
    m_tunnel->setPort(m_tunnelPort.get());
}

bool CSerialProtokollMGR::doResolveRelations()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points != nullptr && points->existsIOPoint(channelName)) {
        m_tcp = IOPI::ICommunicationChannel::fromIOPoint(points->getIOPoint(channelName));
    }
    if (m_tcp == nullptr) {
        QEL_TRACE(SPDS::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "no communication channel '",
                  channelName, "': the serial protocol runs without a link");
    }
    return true;
}

void CSerialProtokollMGR::doInitialize(TokenPtr)
{
    QEL_ASSERT(m_main != nullptr);
    if (m_tcp != nullptr) m_main->start(*m_tcp);
    m_monitor->start(*m_tunnel);
}

void CSerialProtokollMGR::doTerminate()
{
    if (m_monitor) m_monitor->stop();
    if (m_main) m_main->stop();
}

void CSerialProtokollMGR::doDeactivate()
{
    doTerminate();
}

SPDI::IProtokollPort* CSerialProtokollMGR::registerProtokollCB(std::uint8_t protocolId, SPDI::IProtokollCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    // The ranges do not overlap, so at most one context takes an id. Id 89 lies in Main's range
    // but is refused, since doCreateSubSystem has registered it for the tunnel.
    for (CSpdCommunicationChannelContext* context : {m_main.get(), m_monitor.get()}) {
        if (context == nullptr || !context->acceptsId(protocolId)) continue;
        std::shared_ptr<CSpdPortCore> core = context->registerCallback(protocolId, callback);
        if (core != nullptr) return new CSpdProtokollPort(std::move(core));
    }
    QEL_TRACE(SPDS::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "protocol ",
              static_cast<std::int32_t>(protocolId), " refused: no context takes it or it is in use");
    return nullptr;
}

void CSerialProtokollMGR::unregisterProtokollCB(SPDI::IProtokollPort* port)
{
    // Null and ports of another class fail the cast and are ignored.
    if (auto* ours = dynamic_cast<CSpdProtokollPort*>(port)) ours->unregister();
}

}  // namespace SPDS
