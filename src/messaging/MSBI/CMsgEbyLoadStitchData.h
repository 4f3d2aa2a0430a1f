// Bus message kind 2: a design file opened for the embroidery user interface, with the reader
// of its stitch data and its catalogue entry (the layer data).
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSBI/BusMessage.h"

namespace FSAI {
class IReader;
}

namespace PCC {
class CCatalogEntry;
}

namespace MSBI {

class CMsgEbyLoadStitchData : public IMsg {
    QEL_BUS_MESSAGE(MsgEbyLoadStitchData);

public:
    CMsgEbyLoadStitchData(const MMU::CRcPtr<FSAI::IReader>& reader, const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry);
    ~CMsgEbyLoadStitchData() override;

    const MMU::CRcPtr<FSAI::IReader>& getReader() const { return m_reader; }
    const MMU::CRcPtrConst<PCC::CCatalogEntry>& getEntry() const { return m_entry; }

private:
    MMU::CRcPtr<FSAI::IReader> m_reader;
    MMU::CRcPtrConst<PCC::CCatalogEntry> m_entry;
};

}  // namespace MSBI
