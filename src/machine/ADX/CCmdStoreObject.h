// "StoreObject": properties written back to the entries of one stored object of a device.
// The request names the device ("ClassName") and the object, a folder of the device's root
// ("ObjectName", exact); behind the items, inside the same frame, comes the XML text that
// "LoadObject" sends: per entry "<DataItem name="NAME">", its properties as a ParameterSet,
// "</DataItem>". Every entry of the object folder and of the folders inside it whose name has
// a data item (exact, the first of that name) gets the properties read from it; an entry
// without one, or with one that does not read, is left as it was (an Error trace).
//
// The status reply comes once the device has answered every change: "true", or 17 when one
// of them failed. Failures: 20 (no device), 7 (no such folder, or it is a file), 17 (the
// device refused).
#pragma once

#include "machine/ADX/CDeviceCommand.h"

namespace ADX {

class CCmdStoreObject : public CDeviceCommand {
public:
    CCmdStoreObject(const CReaderPtr& reader, std::uint32_t bodyLength);

    bool execute() override;
    const char* getName() const override { return "StoreObject"; }
    std::string getReply() override;

protected:
    void onDevice(SDDI::ILogicDevice* device) override;
    void onFolder(const CFolderPtr& folder) override;
    // The answers to the changes.
    void onEntry(const CEntryPtr& entry) override;
    void onError() override;

private:
    void scan(const PCC::CCatalogFolder& folder);
    void change(const PCC::CCatalogEntry& entry);
    // The properties of the entry's data item; null when it has none that reads.
    SDDI::ILogicDevice::CPropertiesPtr propertiesOf(const std::string& name) const;
    void answered();

    std::string m_objectName;
    std::string m_data;
    bool m_objectFound = false;
    bool m_scanDone = false;
    bool m_changeFailed = false;
    std::int32_t m_pending = 0;
};

}  // namespace ADX
