// The storage handler: serves the persistence manager's loads, stores and id patches in the
// order they came, against the class catalogue it read when it was made and the object
// archive, which it reads anew for every request. Loads run on the persistence thread (the
// objects they make live there), each after the stores that came before it. Stores and
// patches run one at a time on a storage worker of the handler's own, which the thread
// watchdog does not watch: a store ends with a sync to disk, which on a busy host takes
// longer than a watched thread may be held. Answers are called on the persistence thread.
// A caller waits for its synchronous requests; one made on the persistence thread itself
// (from an answer callback, or by an object living there) is served and answered without
// a trip through the thread's queue, so it never waits for itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "framework/OXF/OMReactive.h"
#include "framework/UTIL/COrderedWorker.h"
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

    // Reads the class catalogue, writes an empty archive when there is none and starts the
    // storage worker. Answers are called on the thread.
    explicit CStorageHandler(OXF::OMThread* thread, std::string archivePath = "UserSettings.oba");
    // Serves the requests queued so far, then waits until the thread has called the answers
    // posted to it (those it can no longer take are called at once).
    ~CStorageHandler() override;

    // The stored object of the object's class name and id (the archive's, else the import
    // file's) into the object; false, with the trace, when the class or the object is not
    // there or does not read (the object may then be partly read).
    bool loadObject(SERI::IComplexType& object);
    // The file the object of this class name and id was last loaded from; empty when none.
    std::string getLoadedFrom(const SERI::IComplexType& object) const;
    // Queued; the answer is the callback's status. Without wait the object is streamed at
    // the call (or, when an object it refers to needs an id, stored while the caller
    // waits), so the caller may change it at once. With wait, returns once the object is
    // stored; on the persistence thread the answer is called before it returns.
    void storeObject(SERI::IComplexType& object, PLAI::IReceiveDataCB* callback, bool wait = false);
    void patchObjectIds(const std::string& storageDevice, const CIdPairs& pairs,
                        PLAI::IReceiveDataCB* callback) override;

    const CClassCatalog& getCatalogue() const { return m_catalogue; }
    // Whether the caller is on the persistence thread, where answers are called.
    bool isOnOwnThread() const;
    // Whether the caller is on the storage worker, where requests are served.
    bool isOnWorker() const;

private:
    int rootTakeEvent() override;
    // A load, on the persistence thread after the stores handed to the worker so far (at
    // once there, and on the worker, for a store that loads as it runs); returns once it is
    // done. False, without doing it, once the thread has ended.
    bool serveLoad(std::function<void()> work);
    // A store or patch for the storage worker (done at once on the worker itself); with
    // wait, returns once it is done. False, without doing it, once the persistence thread
    // has ended or the handler is going.
    bool serveStore(std::function<void()> work, bool wait);
    // Returns once the worker has served that many stores.
    void awaitStores(std::uint64_t count);
    // Whether the persistence thread still takes events.
    bool isTaking() const;
    // The answer for the callback, posted to the persistence thread; called at once when
    // the thread takes no more events.
    void answer(PLAI::IReceiveDataCB* callback, std::int32_t status);
    // Queues the event while the thread still takes events; otherwise deletes it.
    bool post(OXF::IOxfEvent* event);
    // Whether a waiting caller on this thread calls its answer itself: on the persistence
    // thread or the worker, which the answer would otherwise have to wait for.
    bool answersItself() const { return isOnOwnThread() || isOnWorker(); }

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
    // The storage worker: the stores, one after the other, until the handler goes.
    UTIL::COrderedWorker m_worker{"PLAStore"};
};

}  // namespace PLA
