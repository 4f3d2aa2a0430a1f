/*
 * Caches a report's flags before delivering it, so receivers already see them in the static
 * getters.
 */
#include "interfaces/USCI/CMsgUSCState.h"

namespace USCI {

QEL_DEFINE_MESSAGE(CMsgUSCState);

bool CMsgUSCState::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    s_last.set({m_started, m_softStop});
    return IMessage::deliver(receivers, addressee);
}

}  // namespace USCI
