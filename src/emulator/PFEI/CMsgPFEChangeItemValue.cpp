#include "emulator/PFEI/CMsgPFEChangeItemValue.h"

namespace PFEI {

QEL_DEFINE_MESSAGE_POOL(CMsgPFEChangeItemValue, 1000);

CItemReceiverTable& CMsgPFEChangeItemValue::itemReceivers()
{
    static CItemReceiverTable table(getClassChannel());
    return table;
}

bool CMsgPFEChangeItemValue::deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee)
{
    return itemReceivers().deliver(m_itemId, *this, addressee);
}

}  // namespace PFEI
