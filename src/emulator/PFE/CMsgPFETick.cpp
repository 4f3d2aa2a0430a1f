/*
 * Keeps the shared tick demand in step with its receivers: each joins when constructed, reports
 * changes through needTicks and withdraws with its last state when destroyed.
 */
#include "emulator/PFE/CMsgPFETick.h"

#include "emulator/PFE/CTickDemand.h"

namespace PFE {

QEL_DEFINE_MESSAGE_POOL(CMsgPFETick, 128);

CMsgPFETick::CMsgPFETickReceiver::CMsgPFETickReceiver()
{
    CTickDemand::instance().add();
}

CMsgPFETick::CMsgPFETickReceiver::~CMsgPFETickReceiver()
{
    CTickDemand::instance().remove(m_needsTicks);
}

void CMsgPFETick::CMsgPFETickReceiver::needTicks(bool needed)
{
    // A repeated answer returns without touching the shared demand.
    if (m_needsTicks.load(std::memory_order_relaxed) == needed) return;
    CTickDemand::instance().set(m_needsTicks, needed);
}

}  // namespace PFE
