/*
 * Passes an opened design file to the application bus. The sending method is static and looks up
 * the bus through its manager on each call, so it needs no client object and keeps no bus pointer.
 */
#include "interfaces/EBYI/CEBYMsgBusClient.h"

#include "messaging/MSBI/CMsgEbyLoadStitchData.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PCC/CCatalogNode.h"

namespace EBYI {

CEBYMsgBusClient::CEBYMsgBusClient(OXF::OMThread* thread) : CMsgBusClient(thread) { m_keys.clear(); }

CEBYMsgBusClient::~CEBYMsgBusClient() = default;

bool CEBYMsgBusClient::sendLoadStitchData(const MMU::CRcPtr<FSAI::IReader>& reader,
                                          const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager == nullptr ? nullptr : manager->getMsgBus();
    // A missing manager ends here too, before any message is created.
    if (bus == nullptr) return false;
    bus->send(new MSBI::CMsgEbyLoadStitchData(reader, entry));
    return true;
}

}  // namespace EBYI
