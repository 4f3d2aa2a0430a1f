#include "emulator/PFEI/CMsgPFEItemValueChanged.h"

namespace PFEI {

QEL_DEFINE_MESSAGE_POOL(CMsgPFEItemValueChanged, 50000);

CItemReceiverTable& CMsgPFEItemValueChanged::itemReceivers()
{
    static CItemReceiverTable table(getClassChannel());
    return table;
}

bool CMsgPFEItemValueChanged::deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee)
{
    return itemReceivers().deliver(m_itemId, *this, addressee);
}

}  // namespace PFEI
