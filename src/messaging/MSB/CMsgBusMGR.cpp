#include "messaging/MSB/CMsgBusMGR.h"

#include "messaging/MSB/CBus2Channel.h"
#include "messaging/MSB/CMsgBus.h"

namespace MSB {

CMsgBusMGR::CMsgBusMGR() = default;

CMsgBusMGR::~CMsgBusMGR()
{
    m_bridge.reset();
    delete m_bus.exchange(nullptr);
}

MSBI::IMsgBus* CMsgBusMGR::getMsgBus()
{
    return m_bus.load(std::memory_order_acquire);
}

void CMsgBusMGR::doCreateSubSystem()
{
    if (m_bus.load() == nullptr) m_bus.store(new CMsgBus(getThread()), std::memory_order_release);
    // Its typed receivers are bound to this thread, the bus's.
    if (!m_bridge) m_bridge = std::make_unique<CBus2Channel>();
}

bool CMsgBusMGR::doResolveRelations()
{
    return true;
}

bool CMsgBusMGR::doReadConfiguration()
{
    return true;
}

// Here, after the relations of the subsystems are resolved, the bridge's look-up of the bus
// manager counts as no relation.
void CMsgBusMGR::doInitialize(TokenPtr)
{
    if (m_bridge) m_bridge->start();
}

void CMsgBusMGR::doTerminate()
{
    if (m_bridge) m_bridge->stop();
}

}  // namespace MSB
