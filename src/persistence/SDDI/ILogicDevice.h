// A logic storage device (a folder of the memory card, an internal store of entries) as the
// device manager hands it out: reference counted, known by its name, with a catalogue of
// folders and entries (PCC). Every operation but the space queries is queued to the device's
// thread and answered there, once, through the client given with it (logicDeviceError when it
// failed); a client must stay alive until its answer came. Nodes passed in must be of the
// device's own catalogue. Names are single names: "..", separators, drive and archive marks
// and leading dots are refused.
//
//     device->openCatalog(client);                       // logicDeviceReceiveFolder(root)
//     device->createCatalogEntry("1", properties, root.get(), client);  // ...ReceiveEntry(entry)
//     device->openCatalogEntryWriter(entry.get(), client);              // ...ReceiveWriter(writer)
#pragma once

#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/MMU/CRefCounted.h"

namespace PCC {
class CCatalogEntry;
class CCatalogFolder;
}  // namespace PCC

namespace SDDI {

class CEntryProperties;
class ILogicDeviceClientCB;

class ILogicDevice : public MMU::CRefCounted {
public:
    using CPropertiesPtr = MMU::CRcPtr<CEntryProperties>;

    ~ILogicDevice() override;

    virtual std::string getName() const = 0;
    // Whether the calling thread is the one the device answers on.
    virtual bool isOnDeviceThread() const = 0;

    // Answers logicDeviceReceiveFolder with the root folder.
    virtual void openCatalog(ILogicDeviceClientCB* client) = 0;
    // Answer logicDeviceSuccess; an observer hears logicDeviceCatalogChanged (the folder whose
    // children changed) after every change made through the device, until it leaves.
    virtual void registerObserver(ILogicDeviceClientCB* client) = 0;
    virtual void unregisterObserver(ILogicDeviceClientCB* client) = 0;
    // Answers logicDeviceReceiveEntryName with a decimal name that no node of the device has
    // and that the device has not handed out before.
    virtual void makeUniqueName(const PCC::CCatalogFolder* folder, ILogicDeviceClientCB* client) = 0;
    // Answers logicDeviceReceiveEntry with the new entry (with the properties, and a new
    // object id); an error when the folder has a child of that name.
    virtual void createCatalogEntry(const std::string& name, const CPropertiesPtr& properties,
                                    const PCC::CCatalogFolder* parent, ILogicDeviceClientCB* client) = 0;
    void createEntry(const std::string& name, const CPropertiesPtr& properties, const PCC::CCatalogFolder* parent,
                     ILogicDeviceClientCB* client)
    {
        createCatalogEntry(name, properties, parent, client);
    }
    // Answers logicDeviceReceiveFolder with the new folder.
    virtual void createFolder(const std::string& name, const PCC::CCatalogFolder* parent, ILogicDeviceClientCB* client) = 0;
    // Answers logicDeviceSuccess.
    virtual void deleteCatalogEntry(const std::string& name, const PCC::CCatalogFolder* parent,
                                    ILogicDeviceClientCB* client) = 0;
    void deleteEntry(const std::string& name, const PCC::CCatalogFolder* parent, ILogicDeviceClientCB* client)
    {
        deleteCatalogEntry(name, parent, client);
    }
    // Deletes an empty folder; answers logicDeviceReceiveFolder with the parent.
    virtual void deleteFolder(const std::string& name, const PCC::CCatalogFolder* parent, ILogicDeviceClientCB* client) = 0;
    // Sets each property, replacing the one of its id; property 76 renames the entry. With
    // discard the stored content goes. Answers logicDeviceReceiveEntry with the entry.
    virtual void changeCatalogEntry(const PCC::CCatalogEntry* entry, const CPropertiesPtr& properties, bool discard,
                                    ILogicDeviceClientCB* client) = 0;
    // The same for a folder (no discard); answers logicDeviceReceiveFolder with it.
    virtual void changeCatalogFolder(const PCC::CCatalogFolder* folder, const CPropertiesPtr& properties,
                                     ILogicDeviceClientCB* client) = 0;
    // Answer logicDeviceReceiveReader / logicDeviceReceiveWriter with a counted handle on the
    // entry's content; the handle works on the thread that uses it.
    virtual void openCatalogEntryReader(const PCC::CCatalogEntry* entry, ILogicDeviceClientCB* client) = 0;
    virtual void openCatalogEntryWriter(const PCC::CCatalogEntry* entry, ILogicDeviceClientCB* client) = 0;
    void openReader(const PCC::CCatalogEntry* entry, ILogicDeviceClientCB* client) { openCatalogEntryReader(entry, client); }
    void openWriter(const PCC::CCatalogEntry* entry, ILogicDeviceClientCB* client) { openCatalogEntryWriter(entry, client); }

    // Bytes, at once on any thread; -1 when the device has no storage behind it.
    virtual double getFreeSpace() = 0;
    virtual double getTotalSpace() = 0;
    double getFreeUserSpace() { return getFreeSpace(); }
    double getTotalUserSpace() { return getTotalSpace(); }
};

}  // namespace SDDI
