/*
 * Holds one reference each to the reader and the catalogue entry.
 */
#include "messaging/MSBI/CMsgEbyLoadStitchData.h"

#include "persistence/FSAI/IReader.h"
#include "persistence/PCC/CCatalogNode.h"

namespace MSBI {

CMsgEbyLoadStitchData::CMsgEbyLoadStitchData(const MMU::CRcPtr<FSAI::IReader>& reader,
                                             const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry)
    : m_reader(reader), m_entry(entry)
{
}

// Defined here, where both classes are complete; the header only declares them.
CMsgEbyLoadStitchData::~CMsgEbyLoadStitchData() = default;

}  // namespace MSBI
