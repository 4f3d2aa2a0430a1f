// What a logic storage device answers through: each request to a device is answered once, on
// the device's thread, by one of these (logicDeviceError when it failed); an observer of the
// device hears logicDeviceCatalogChanged with the folder whose children changed.
#pragma once

#include <string>

#include "framework/MMU/CRcPtr.h"

namespace PCC {
class CCatalogEntry;
class CCatalogFolder;
}  // namespace PCC

namespace SDDI {

class CDeviceCatalogReader;
class CDeviceCatalogWriter;

class ILogicDeviceClientCB {
public:
    static constexpr const char* kNotImplementedText = "methode nicht implementiert";

    virtual ~ILogicDeviceClientCB();
    virtual void logicDeviceCatalogChanged(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) = 0;
    virtual void logicDeviceError() = 0;
    // Traces the Warning "methode nicht implementiert" unless a client takes entries.
    virtual void logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry);
    virtual void logicDeviceReceiveEntryName(const std::string& name) = 0;
    virtual void logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder) = 0;
    virtual void logicDeviceReceiveReader(const MMU::CRcPtr<CDeviceCatalogReader>& reader) = 0;
    virtual void logicDeviceReceiveWriter(const MMU::CRcPtr<CDeviceCatalogWriter>& writer) = 0;
    virtual void logicDeviceSuccess() = 0;
};

}  // namespace SDDI
