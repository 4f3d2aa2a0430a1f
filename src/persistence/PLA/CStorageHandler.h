// The storage handler: serves the persistence manager's loads, stores and id patches one
// at a time on the persistence thread, against the class catalogue it read when it was
// made and the object archive, which it reads anew for every request. A caller on
// another thread waits for its synchronous requests; a request made on the persistence
// thread itself (from an answer callback, or by an object living there) is served at once,
// so it never waits for itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "framework/OXF/OMReactive.h"
#include "persistence/PLA/CClassCatalog.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/PLAI/IStorageHandler.h"

namespace SERI {
class IComplexType;
}

namespace PLAI {
class IReceiveDataCB;
}

namespace PLA {

class CObjectArchive;
class CStorageSession;
class IClassClass;

class CStorageHandler : public PLAI::IStorageHandler, public OXF::OMReactive {
public:
    static constexpr const char* kLoadFailedText = "doLoadObject: PLA class ";
    static constexpr const char* kLoadFailedEnd = " could not be selected";

    // Reads the class catalogue and writes an empty archive when there is none. Requests
    // are served once the thread runs.
    explicit CStorageHandler(OXF::OMThread* thread, std::string archivePath = "UserSettings.oba");
    // Waits until the thread has completed the requests queued so far; stores that never
    // ran are answered with 2.
    ~CStorageHandler() override;

    // The stored object of the object's class name and id (the archive's, else the import
    // file's) into the object; false, with the trace, when the class or the object is not
    // there or does not read (the object may then be partly read).
    bool loadObject(SERI::IComplexType& object);
    // The file the object of this class name and id was last loaded from; empty when none.
    std::string getLoadedFrom(const SERI::IComplexType& object) const;
    // Queued; the answer is the callback's status. Without wait the object is streamed at
    // the call (or, when an object it refers to needs an id, stored while the caller
    // waits), so the caller may change it at once. With wait, returns after the answer
    // (served at once on the persistence thread itself).
    void storeObject(SERI::IComplexType& object, PLAI::IReceiveDataCB* callback, bool wait = false);
    void patchObjectIds(const std::string& storageDevice, const CIdPairs& pairs,
                        PLAI::IReceiveDataCB* callback) override;

    const CClassCatalog& getCatalogue() const { return m_catalogue; }
    bool isOnOwnThread() const;

private:
    int rootTakeEvent() override;
    // Queued; with wait, waited for, or done at once on the persistence thread. False when
    // the request could not be queued (its unserved callback is then answered with 2).
    bool serve(std::function<void()> work, bool wait, PLAI::IReceiveDataCB* unserved);
    // Queues the request while the thread still takes requests; otherwise deletes it.
    bool post(OXF::IOxfEvent* request);

    // Runs the work with the object's catalogue class and the archive as it is now; false
    // when the class is not in the catalogue.
    bool inSession(const SERI::IComplexType& object,
                   const std::function<bool(CStorageSession&, CObjectArchive&, const IClassClass&)>& work);
    // Records of classes the catalogue lacks, each traced once.
    void reportUnknownClasses(const CObjectArchive& archive);
    bool doLoadObject(SERI::IComplexType& object);
    std::int32_t doStoreObject(SERI::IComplexType& object);
    // Puts the records streamed at a call into the archive.
    std::int32_t doStoreRecords(const CObjectArchive& streamed, const std::string& className);
    std::int32_t storeFailed(const std::string& className);
    std::int32_t doPatchObjectIds(const std::string& storageDevice, const CIdPairs& pairs);

    CClassCatalog m_catalogue;
    const std::string m_archivePath;
    // The archive is read for every request: its damage is traced once.
    CObjectArchive::CReportedDamage m_reported;
    std::set<CObjectArchive::CKey> m_unknownReported;
    mutable std::mutex m_loadedFromLock;
    std::map<CObjectArchive::CKey, std::string> m_loadedFrom;
    // Taken when made: the thread object is gone once its thread has ended.
    const std::uint32_t m_threadId;
};

}  // namespace PLA
