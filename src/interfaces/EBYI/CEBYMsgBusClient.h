// The embroidery interface's client on the application bus ("EBYI"). It handles no bus
// message; its one use is sendLoadStitchData, which hands a design file opened by a script to
// the embroidery screens as the bus message "MsgEbyLoadStitchData".
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/CMsgBusClient.h"
#include "parameters/PARI/CParamIdKeySet.h"

namespace FSAI {
class IReader;
}

namespace PCC {
class CCatalogEntry;
}

namespace EBYI {

class CEBYMsgBusClient : public MSBI::CMsgBusClient {
public:
    explicit CEBYMsgBusClient(OXF::OMThread* thread);
    ~CEBYMsgBusClient() override;

    std::string getName() const override { return "EBYI"; }

    // Puts "MsgEbyLoadStitchData" with the reader and the entry on the bus; false when there
    // is no bus.
    static bool sendLoadStitchData(const MMU::CRcPtr<FSAI::IReader>& reader, const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry);

private:
    PARI::CParamIdKeySet m_keys;
};

}  // namespace EBYI
