// The small device tasks: whether every name of a list is an entry of a device's root folder
// (the restore's look for a backup on the stick), and the space queries, which report the
// free user space, the total user space or the free space of a device as a value (-1 when
// no device has the name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/AUC/CAUCDevice.h"
#include "persistence/PCC/ICatalogVisitor.h"

namespace AUC {

class CAUCDeviceCheckForFiles : public CAUCDevice, public PCC::IConstCatalogVisitor {
public:
    // The base's rows and one of its own: a posted child accepts the visitor.
    explicit CAUCDeviceCheckForFiles(OXF::OMThread* thread, std::uint32_t maxEntries = kDefaultMaxEntries);

    // Appends a name to look for (compared exactly); names are added before each start.
    void addFile(const std::string& name) { m_names.push_back(name); }

    void visitEntry(const MMU::CRcPtrConst<PCC::CCatalogEntry>& entry) override;
    void visitFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder) override;

protected:
    void onReceiveFolder(const FolderPtr& folder) override;

private:
    static const CTable& chartTable();
    // The action of its row: the node the event carries accepts the visitor.
    void visitTakenNode();
    // The next child of the root visits, or the check ends.
    void next(bool posted);
    void finish();

    bool m_visiting = false;
    std::vector<std::string> m_names;
};

// A query of one figure of the device.
class CAUCDeviceSpaceQuery : public CAUCDevice {
public:
    using Query = double (SDDI::ILogicDevice::*)();
    CAUCDeviceSpaceQuery(OXF::OMThread* thread, Query query) : CAUCDevice(thread), m_query(query) {}

protected:
    void onReceiveDevice(SDDI::ILogicDevice* device) override;

private:
    Query m_query;
};

class CAUCDeviceGetFreeUserSpace : public CAUCDeviceSpaceQuery {
public:
    explicit CAUCDeviceGetFreeUserSpace(OXF::OMThread* thread)
        : CAUCDeviceSpaceQuery(thread, &SDDI::ILogicDevice::getFreeUserSpace)
    {
    }
};

class CAUCDeviceGetTotalUserSpace : public CAUCDeviceSpaceQuery {
public:
    explicit CAUCDeviceGetTotalUserSpace(OXF::OMThread* thread)
        : CAUCDeviceSpaceQuery(thread, &SDDI::ILogicDevice::getTotalUserSpace)
    {
    }
};

class CAUCDeviceGetFreeSpace : public CAUCDeviceSpaceQuery {
public:
    explicit CAUCDeviceGetFreeSpace(OXF::OMThread* thread)
        : CAUCDeviceSpaceQuery(thread, &SDDI::ILogicDevice::getFreeSpace)
    {
    }
};

}  // namespace AUC
