// The persistence manager ("PLA") as the packages reach it: loads configuration and other
// stored objects by their class name and object id, stores objects, and hands out the
// storage handler for the rarer requests. Every request is served on the persistence
// thread; a caller on another thread waits for loads and synchronous stores.
//
//     if (PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance()) {
//         bool loaded = persistence->loadObject(configuration);   // keeps its values when false
//         PLAI::CAccessSynch synch;
//         persistence->storeObject(configuration, synch);           // waits; synch.wait() == 1
//     }
#pragma once

#include <string>

#include "system/SYMI/ISubSystemMGR.h"

namespace SERI {
class IComplexType;
}

namespace PLAI {

class CAccessSynch;
class IReceiveDataCB;
class IStorageHandler;

class IPersistenceMGR : public SYMI::ISubSystemMGR {
public:
    // Forgets the manager, so later look-ups find none.
    ~IPersistenceMGR() override;

    // The manager, or null before it is registered; asking records the relation with the
    // system manager while it resolves relations.
    static IPersistenceMGR* getInstance();
    // Stores the manager once (a failed check for null or a second call) and registers it
    // with the system manager.
    static void registerSubSystem(IPersistenceMGR* manager);

    // The stored object of the object's class name and id into the object: true when it
    // was found and read. False when the class is not in the catalogue or the object is not
    // there ("doLoadObject: PLA class <name> could not be selected"); the object then keeps
    // its values unless it was found but did not read.
    virtual bool loadObject(SERI::IComplexType& object) = 0;
    bool readConfiguration(SERI::IComplexType& object) { return loadObject(object); }
    // Queued; the callback's status answers 1 when stored, 2 after the Error
    // "doStoreObject: class <name> failed". The object must stay as it is until then.
    virtual void storeObject(SERI::IComplexType& object, IReceiveDataCB* callback) = 0;
    // Stores and waits for the synchroniser.
    virtual void storeObject(SERI::IComplexType& object, CAccessSynch& synch) = 0;
    virtual IStorageHandler* getStorageHandler() = 0;
    // The file the object of its class name and id was last loaded from (the object archive
    // or its import file), for reports that name the file to blame; empty when unknown.
    virtual std::string getLoadedFrom(const SERI::IComplexType& object);
};

}  // namespace PLAI
