// "DirectoryRequest" (item "Path": the device, then the folder): the content "DirectoryInfo"
// with a "Directory" item for the folder itself (named ".") and each of its sub-folders
// ("Name", "ReadOnly"), then a "File" item for each of its files ("Name", "Size", "Type",
// "ReadOnly"), in catalogue order; failures are status replies, 17 (no such folder, or a
// device error) and 20 (no device). "GetDeviceList": the content "DeviceList" with a
// "Device" item per storage device ("Name", "Available", "FreeSpace", "TotalSpace", the
// spaces as whole numbers of bytes in single precision); "EmbroideryUserDesigns" shows the
// free space of "MyDesign", and a device without a known space shows "Available" "false".
#pragma once

#include <vector>

#include "machine/ADX/CDeviceCommand.h"

namespace ADX {

class CCmdGetDirectory : public CDeviceCommand {
public:
    struct DirectoryRecord {
        std::string name;
        bool readOnly;
    };
    struct FileRecord {
        std::string name;
        std::string designType;
        std::string size;
        bool readOnly;
    };

    CCmdGetDirectory(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "DirectoryRequest"; }
    std::string getReply() override;

    void visitFolder(const CFolderPtr& folder) override;
    void visitEntry(const CEntryPtr& entry) override;

protected:
    void onDevice(SDDI::ILogicDevice* device) override;

private:
    std::vector<DirectoryRecord> m_directories;
    std::vector<FileRecord> m_files;
    bool m_resultReady = false;
    bool m_listing = false;
};

class CCmdGetDeviceList : public CDeviceCommand {
public:
    struct DeviceRecord {
        std::string name;
        bool available;
        std::string freeSpace;
        std::string totalSpace;
    };

    CCmdGetDeviceList(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override { return requestDeviceList(); }
    const char* getName() const override { return "GetDeviceList"; }
    std::string getReply() override;

protected:
    void onDeviceList(SDDI::CDeviceEnumerator* devices) override;

private:
    std::vector<DeviceRecord> m_devices;
};

}  // namespace ADX
