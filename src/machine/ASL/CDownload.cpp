#include "machine/ASL/CDownload.h"

#include "persistence/PLAI/IPersistenceMGR.h"

namespace ASL {

bool CDownload::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(m_updateTable);
}

}  // namespace ASL
