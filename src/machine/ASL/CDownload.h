// The sensor foot's firmware download, so far its configuration: the update table it loads
// through the persistence manager and the update decision the foot initialisation asks for.
// Writing the firmware into the foot is still to come.
#pragma once

#include "machine/ASL/CUpdateTable.h"

namespace ASL {

class CDownload {
public:
    explicit CDownload(CKmtVersions* versions) : m_updateTable(versions) {}

    // Loads "KmtUpdateTable"; true when the persistence manager exists and the load succeeded.
    bool readConfiguration();
    bool isUpdateNecessary() { return m_updateTable.isUpdateNecessary(); }
    CUpdateTable& getUpdateTable() { return m_updateTable; }

private:
    CUpdateTable m_updateTable;
};

}  // namespace ASL
