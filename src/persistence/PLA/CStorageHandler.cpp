#include "persistence/PLA/CStorageHandler.h"

#include <memory>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "framework/UTIL/CCompletion.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/PLA/CStorageSession.h"
#include "persistence/PLA/TraceChannel.h"
#include "persistence/PLAI/IReceiveDataCB.h"
#include "serialisation/SERI/IComplexType.h"

namespace PLA {

namespace {

// A load for the persistence thread. Deleting it (after its dispatch is complete, or
// undelivered when the handler or its thread went first) signals its waiter, so nobody
// waits for a load that will never run.
struct evPLARequest : OXF::OMEventOf<5201> {
    evPLARequest(std::function<void()> work, UTIL::CCompletion* done, std::uint64_t after)
        : work(std::move(work)), done(done), after(after)
    {
    }
    ~evPLARequest() override
    {
        if (done != nullptr) done->signal();
    }

    std::function<void()> work;
    UTIL::CCompletion* const done;
    // The stores handed to the worker before it, which it waits for.
    const std::uint64_t after;
};

// An answer for the persistence thread, or (without a callback) a mark that the thread has
// called every answer posted before it. Deleting it calls an answer not yet called, so
// nobody waits for one that the thread no longer takes, and then signals its waiter.
struct evPLAAnswer : OXF::OMEventOf<5202> {
    evPLAAnswer(PLAI::IReceiveDataCB* callback, std::int32_t status, UTIL::CCompletion* done = nullptr)
        : callback(callback), status(status), done(done)
    {
    }
    ~evPLAAnswer() override
    {
        call();
        if (done != nullptr) done->signal();
    }
    void call()
    {
        PLAI::IReceiveDataCB* const answered = callback;
        callback = nullptr;
        if (answered != nullptr) answered->onStatus(status);
    }

    PLAI::IReceiveDataCB* callback;
    const std::int32_t status;
    UTIL::CCompletion* const done;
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

// The stores queued so far are served first. The thread may still be completing a
// dispatch: a last mark, deleted once that dispatch is complete, waits for it.
CStorageHandler::~CStorageHandler()
{
    m_worker.stop();
    if (isOnOwnThread()) return;
    UTIL::CCompletion done;
    if (post(new evPLAAnswer(nullptr, 0, &done))) done.wait();
}

bool CStorageHandler::isOnOwnThread() const
{
    return m_threadId == OXF::getOSFactory()->getCurrentThreadId();
}

bool CStorageHandler::isOnWorker() const
{
    return m_worker.isOnWorker();
}

void CStorageHandler::awaitStores(std::uint64_t count)
{
    m_worker.awaitUpTo(count);
}

bool CStorageHandler::isTaking() const
{
    bool taking = false;
    if (OXF::OMThread* thread = getThread()) {
        OXF::OMThreadManager::instance().withThread(thread, [&](OXF::OMThread* listed) { taking = !listed->hasEnded(); });
    }
    return taking;
}

bool CStorageHandler::post(OXF::IOxfEvent* event)
{
    bool queued = false;
    if (OXF::OMThread* thread = getThread()) {
        OXF::OMThreadManager::instance().withThread(thread, [&](OXF::OMThread* listed) {
            queued = !listed->hasEnded() && send(event);
        });
    }
    if (!queued) delete event;
    return queued;
}

void CStorageHandler::answer(PLAI::IReceiveDataCB* callback, std::int32_t status)
{
    if (callback != nullptr) post(new evPLAAnswer(callback, status));
}

bool CStorageHandler::serveLoad(std::function<void()> work)
{
    // Asked for by a store as it runs: the stores before it are done, and it waits for this.
    if (isOnWorker()) {
        work();
        return true;
    }
    const std::uint64_t after = m_worker.lastTicket();
    if (isOnOwnThread()) {
        awaitStores(after);
        work();
        return true;
    }
    UTIL::CCompletion done;
    if (!post(new evPLARequest(std::move(work), &done, after))) return false;
    done.wait();
    return true;
}

bool CStorageHandler::serveStore(std::function<void()> work, bool wait)
{
    if (isOnWorker()) {
        work();
        return true;
    }
    if (!isTaking()) return false;
    UTIL::CCompletion done;
    const std::uint64_t ticket = wait ? m_worker.post([&work, &done] {
        work();
        done.signal();
    })
                                      : m_worker.post(std::move(work));
    if (ticket == 0) return false;
    if (wait) done.wait();
    return true;
}

int CStorageHandler::rootTakeEvent()
{
    OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evPLAAnswer::eventId)) {
        static_cast<evPLAAnswer*>(event)->call();
        return OXF::IOxfReactive::eventConsumed;
    }
    if (!event->isTypeOf(evPLARequest::eventId)) return OXF::IOxfReactive::eventNotConsumed;
    auto* request = static_cast<evPLARequest*>(event);
    awaitStores(request->after);
    if (request->work) request->work();
    return OXF::IOxfReactive::eventConsumed;
}

bool CStorageHandler::loadObject(SERI::IComplexType& object)
{
    bool loaded = false;
    if (!serveLoad([&] { loaded = doLoadObject(object); })) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CStorageHandler: the persistence thread takes no request: ", object.getName());
    }
    return loaded;
}

void CStorageHandler::storeObject(SERI::IComplexType& object, PLAI::IReceiveDataCB* callback, bool wait)
{
    const std::string name = object.getName();
    std::function<void()> work;
    // A caller that waits on the persistence thread or the worker calls its answer itself.
    std::int32_t status = PLAI::IReceiveDataCB::kStatusFailed;
    bool answerHere = false;
    if (!wait) {
        // Streamed at the call: the caller may change the object as soon as this returns.
        // An object that refers to one without an id yet is stored while the caller waits,
        // since the ids are given out by the worker.
        auto streamed = std::make_shared<CObjectArchive>(m_archivePath);
        CStorageSession session(m_catalogue, *streamed);
        session.giveNoIds();
        const IClassClass* record = m_catalogue.findClass(name);
        const bool ready = record != nullptr && session.store(object, *record, 0);
        wait = !ready && session.needsNewIds();
        if (!wait) {
            work = [this, streamed, ready, name, callback] {
                answer(callback, ready ? doStoreRecords(*streamed, name) : storeFailed(name));
            };
        }
    }
    if (wait) {
        answerHere = answersItself();
        work = [this, &object, callback, answerHere, &status] {
            status = doStoreObject(object);
            if (!answerHere) answer(callback, status);
        };
    }
    if (serveStore(std::move(work), wait)) {
        if (answerHere && callback != nullptr) callback->onStatus(status);
        return;
    }
    if (callback != nullptr) callback->onStatus(PLAI::IReceiveDataCB::kStatusFailed);
    QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "CStorageHandler: the persistence thread takes no request: ", name);
}

void CStorageHandler::patchObjectIds(const std::string& storageDevice, const CIdPairs& pairs,
                                     PLAI::IReceiveDataCB* callback)
{
    const bool served = serveStore([this, storageDevice, pairs, callback] { answer(callback, doPatchObjectIds(storageDevice, pairs)); },
                              false);
    if (!served && callback != nullptr) callback->onStatus(PLAI::IReceiveDataCB::kStatusFailed);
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
    std::string because;
    const bool loaded = inSession(object, [&](CStorageSession& session, CObjectArchive&, const IClassClass& record) {
        const bool read = session.load(object, record, key.second);
        because = session.getMissedBecause();
        std::lock_guard guard(m_loadedFromLock);
        m_loadedFrom[key] = session.getLoadedFrom();
        return read;
    });
    if (!loaded) {
        // With the file to blame, where there is one.
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, kLoadFailedText,
                  object.getName(), kLoadFailedEnd, because.empty() ? std::string() : ": " + because);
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
