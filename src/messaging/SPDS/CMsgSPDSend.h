// A message to be sent on a protocol id. Created by name; no package of the
// system sends or receives it.
#pragma once

#include "messaging/SPDS/TMsgSPDData.h"

namespace SPDS {

class CMsgSPDSend : public TMsgSPDData<CMsgSPDSend> {
    QEL_MESSAGE(CMsgSPDSend);

    CMsgSPDSend() = default;
    CMsgSPDSend(std::uint32_t protocolId, const BTI::CByteArray& data) : TMsgSPDData(protocolId, data) {}
};

}  // namespace SPDS
