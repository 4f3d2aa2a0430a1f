#include "persistence/PLA/CStorageHandler.h"

#include <memory>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/OXF/OXF.h"
#include "framework/UTIL/StringUtil.h"
#include "framework/UTIL/CCompletion.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/PLA/CStorageSession.h"
#include "persistence/PLA/TraceChannel.h"
#include "persistence/PLAI/IReceiveDataCB.h"
#include "serialisation/SERI/IComplexType.h"

namespace PLA {

namespace {

// A request for the persistence thread. Deleting it (after its dispatch is complete, or
// undelivered when the handler or its thread went first) signals its waiter and answers an
// unserved store with 2, so nobody waits for a request that will never run.
struct evPLARequest : OXF::OMEventOf<5201> {
    evPLARequest(std::function<void()> work, UTIL::CCompletion* done, PLAI::IReceiveDataCB* unserved)
        : work(std::move(work)), done(done), unserved(unserved)
    {
    }
    ~evPLARequest() override
    {
        if (!served && unserved != nullptr) unserved->onStatus(PLAI::IReceiveDataCB::kStatusFailed);
        if (done != nullptr) done->signal();
    }
    void serve()
    {
        served = true;
        if (work) work();
    }

    std::function<void()> work;
    UTIL::CCompletion* done;
    PLAI::IReceiveDataCB* unserved;
    bool served = false;
};

}  // namespace

CStorageHandler::CStorageHandler(OXF::OMThread* thread, std::string archivePath)
    : OMReactive(thread), m_archivePath(std::move(archivePath)), m_threadId(getThread()->getOSThreadId())
{
    if (!CObjectArchive(m_archivePath).createWhenMissing()) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CStorageHandler: cannot create ", m_archivePath);
    }
}

// The thread may still be completing the dispatch of a request whose waiter let go: a last
// request, whose deletion marks the end of its own dispatch, waits for that.
CStorageHandler::~CStorageHandler()
{
    if (isOnOwnThread()) return;
    UTIL::CCompletion done;
    if (post(new evPLARequest(nullptr, &done, nullptr))) done.wait();
}

bool CStorageHandler::isOnOwnThread() const
{
    return m_threadId == OXF::getOSFactory()->getCurrentThreadId();
}

bool CStorageHandler::post(OXF::IOxfEvent* request)
{
    bool queued = false;
    if (OXF::OMThread* thread = getThread()) {
        OXF::OMThreadManager::instance().withThread(thread, [&](OXF::OMThread* listed) {
            queued = !listed->hasEnded() && send(request);
        });
    }
    if (!queued) delete request;
    return queued;
}

bool CStorageHandler::serve(std::function<void()> work, bool wait, PLAI::IReceiveDataCB* unserved)
{
    if (!wait) return post(new evPLARequest(std::move(work), nullptr, unserved));
    if (isOnOwnThread()) {
        work();
        return true;
    }
    UTIL::CCompletion done;
    if (!post(new evPLARequest(std::move(work), &done, unserved))) return false;
    done.wait();
    return true;
}

int CStorageHandler::rootTakeEvent()
{
    OXF::IOxfEvent* event = getCurrentEvent();
    if (!event->isTypeOf(evPLARequest::eventId)) return OXF::IOxfReactive::eventNotConsumed;
    static_cast<evPLARequest*>(event)->serve();
    return OXF::IOxfReactive::eventConsumed;
}

bool CStorageHandler::loadObject(SERI::IComplexType& object)
{
    bool loaded = false;
    if (!serve([&] { loaded = doLoadObject(object); }, true, nullptr)) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CStorageHandler: the persistence thread takes no request: ", object.getName());
    }
    return loaded;
}

void CStorageHandler::storeObject(SERI::IComplexType& object, PLAI::IReceiveDataCB* callback, bool wait)
{
    const std::string name = object.getName();
    std::function<void()> work;
    if (!wait) {
        // Streamed at the call: the caller may change the object as soon as this returns.
        // An object that refers to one without an id yet is stored while the caller waits,
        // since the ids are given out on the persistence thread.
        auto streamed = std::make_shared<CObjectArchive>(m_archivePath);
        CStorageSession session(m_catalogue, *streamed);
        session.giveNoIds();
        const IClassClass* record = m_catalogue.findClass(name);
        const bool ready = record != nullptr && session.store(object, *record, 0);
        wait = !ready && session.needsNewIds();
        if (!wait) {
            work = [this, streamed, ready, name, callback] {
                const std::int32_t status = ready ? doStoreRecords(*streamed, name) : storeFailed(name);
                if (callback != nullptr) callback->onStatus(status);
            };
        }
    }
    if (wait) {
        work = [this, &object, callback] {
            const std::int32_t status = doStoreObject(object);
            if (callback != nullptr) callback->onStatus(status);
        };
    }
    if (serve(std::move(work), wait, callback)) return;
    QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "CStorageHandler: the persistence thread takes no request: ", name);
}

void CStorageHandler::patchObjectIds(const std::string& storageDevice, const CIdPairs& pairs,
                                     PLAI::IReceiveDataCB* callback)
{
    serve(
        [this, storageDevice, pairs, callback] {
            const std::int32_t status = doPatchObjectIds(storageDevice, pairs);
            if (callback != nullptr) callback->onStatus(status);
        },
        false, callback);
}

bool CStorageHandler::inSession(const SERI::IComplexType& object,
                                const std::function<bool(CStorageSession&, CObjectArchive&, const IClassClass&)>& work)
{
    const IClassClass* record = m_catalogue.findClass(object.getName());
    if (record == nullptr) return false;
    CObjectArchive archive(m_archivePath);
    archive.load(&m_reported);
    reportUnknownClasses(archive);
    CStorageSession session(m_catalogue, archive);
    return work(session, archive, *record);
}

void CStorageHandler::reportUnknownClasses(const CObjectArchive& archive)
{
    if (!m_catalogue.isLoaded()) return;
    // A record of a class the catalogue lacks is read by nobody: its class name is damaged,
    // or it was stored under another catalogue. It stays in the file; said once.
    for (const auto& [key, record] : archive.getRecords()) {
        if (m_catalogue.findClass(key.first) != nullptr || !m_unknownReported.insert(key).second) continue;
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CStorageHandler: ",
                  archive.getPath(), ": the record at byte ", static_cast<std::uint32_t>(record.at), " is of the class ",
                  UTIL::printable(key.first), ", object id ", key.second, ", which ", m_catalogue.getFileName(),
                  " does not hold; nobody reads it");
    }
}

bool CStorageHandler::doLoadObject(SERI::IComplexType& object)
{
    if (m_catalogue.findClass(object.getName()) == nullptr) {
        // Said with the file to blame: an object of a class not in the catalogue is not looked for.
        if (m_catalogue.isLoaded()) {
            QEL_TRACE(PLA::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CStorageHandler: ",
                      m_catalogue.getFileName(), " has no class ", object.getName());
        } else {
            QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CStorageHandler: no class ",
                      object.getName(), ": the class catalogue ", m_catalogue.getFileName(), " could not be read");
        }
    }
    const CObjectArchive::CKey key{object.getName(), object.getObjectId()};
    const bool loaded = inSession(object, [&](CStorageSession& session, CObjectArchive&, const IClassClass& record) {
        const bool read = session.load(object, record, key.second);
        std::lock_guard guard(m_loadedFromLock);
        m_loadedFrom[key] = session.getLoadedFrom();
        return read;
    });
    if (!loaded) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, kLoadFailedText,
                  object.getName(), kLoadFailedEnd);
    }
    return loaded;
}

std::string CStorageHandler::getLoadedFrom(const SERI::IComplexType& object) const
{
    std::lock_guard guard(m_loadedFromLock);
    const auto found = m_loadedFrom.find({object.getName(), object.getObjectId()});
    return found == m_loadedFrom.end() ? std::string() : found->second;
}

std::int32_t CStorageHandler::doStoreObject(SERI::IComplexType& object)
{
    const bool stored = inSession(object, [&](CStorageSession& session, CObjectArchive& archive, const IClassClass& record) {
        return session.store(object, record, 0) && archive.save();
    });
    return stored ? PLAI::IReceiveDataCB::kStatusDone : storeFailed(object.getName());
}

std::int32_t CStorageHandler::doStoreRecords(const CObjectArchive& streamed, const std::string& className)
{
    CObjectArchive archive(m_archivePath);
    archive.load(&m_reported);
    for (const auto& [key, record] : streamed.getRecords()) archive.put(key.first, key.second, record);
    return archive.save() ? PLAI::IReceiveDataCB::kStatusDone : storeFailed(className);
}

std::int32_t CStorageHandler::storeFailed(const std::string& className)
{
    QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "doStoreObject: class ", className,
              " failed");
    return PLAI::IReceiveDataCB::kStatusFailed;
}

std::int32_t CStorageHandler::doPatchObjectIds(const std::string& storageDevice, const CIdPairs& pairs)
{
    if (storageDevice != kPropertyStream) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "patchObjectIds: unknown storage device ", storageDevice);
        return PLAI::IReceiveDataCB::kStatusFailed;
    }
    CObjectArchive archive(m_archivePath);
    archive.load(&m_reported);
    archive.patchObjectIds(pairs);
    return archive.save() ? PLAI::IReceiveDataCB::kStatusDone : PLAI::IReceiveDataCB::kStatusFailed;
}

}  // namespace PLA
