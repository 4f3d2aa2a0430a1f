// A message that the serial protocol received for a protocol id. Created by name; no package of the
// system sends or receives it.
#pragma once

#include "messaging/SPDS/TMsgSPDData.h"

namespace SPDS {

class CMsgSPDReceive : public TMsgSPDData<CMsgSPDReceive> {
    QEL_MESSAGE(CMsgSPDReceive);

    CMsgSPDReceive() = default;
    CMsgSPDReceive(std::uint32_t protocolId, const BTI::CByteArray& data) : TMsgSPDData(protocolId, data) {}
};

}  // namespace SPDS
