#include "persistence/PLA/CStorageHandler.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/UTIL/CCompletion.h"
#include "persistence/PLA/CObjectArchive.h"
#include "persistence/PLA/CStorageSession.h"
#include "persistence/PLA/TraceChannel.h"
#include "persistence/PLAI/IReceiveDataCB.h"
#include "serialisation/SERI/IComplexType.h"

namespace PLA {

namespace {

struct evPLARequest : OXF::OMEventOf<5201> {
    explicit evPLARequest(std::function<void()> work) : work(std::move(work)) {}
    std::function<void()> work;
};

}  // namespace

CStorageHandler::CStorageHandler(OXF::OMThread* thread, std::string archivePath)
    : OMReactive(thread), m_archivePath(std::move(archivePath))
{
    if (!CObjectArchive(m_archivePath).createWhenMissing()) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CStorageHandler: cannot create ", m_archivePath);
    }
}

CStorageHandler::~CStorageHandler() = default;

bool CStorageHandler::isOnOwnThread() const
{
    const OXF::OMThread* thread = getThread();
    return thread != nullptr && thread->getOSThreadId() == OXF::getOSFactory()->getCurrentThreadId();
}

bool CStorageHandler::serve(std::function<void()> work, bool wait)
{
    if (!wait) return send(new evPLARequest(std::move(work)));
    if (isOnOwnThread()) {
        work();
        return true;
    }
    UTIL::CCompletion done;
    if (!send(new evPLARequest([&] {
            work();
            done.signal();
        }))) {
        return false;
    }
    done.wait();
    return true;
}

int CStorageHandler::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (!event->isTypeOf(evPLARequest::eventId)) return OXF::IOxfReactive::eventNotConsumed;
    static_cast<const evPLARequest*>(event)->work();
    return OXF::IOxfReactive::eventConsumed;
}

bool CStorageHandler::loadObject(SERI::IComplexType& object)
{
    bool loaded = false;
    if (!serve([&] { loaded = doLoadObject(object); }, true)) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CStorageHandler: the persistence thread takes no request: ", object.getName());
    }
    return loaded;
}

void CStorageHandler::storeObject(SERI::IComplexType& object, PLAI::IReceiveDataCB* callback, bool wait)
{
    const bool queued = serve(
        [this, &object, callback] {
            const std::int32_t status = doStoreObject(object);
            if (callback != nullptr) callback->onStatus(status);
        },
        wait);
    if (queued) return;
    QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "CStorageHandler: the persistence thread takes no request: ", object.getName());
    if (callback != nullptr) callback->onStatus(PLAI::IReceiveDataCB::kStatusFailed);
}

void CStorageHandler::patchObjectIds(const std::string& storageDevice, const CIdPairs& pairs,
                                     PLAI::IReceiveDataCB* callback)
{
    const bool queued = serve(
        [this, storageDevice, pairs, callback] {
            const std::int32_t status = doPatchObjectIds(storageDevice, pairs);
            if (callback != nullptr) callback->onStatus(status);
        },
        false);
    if (!queued && callback != nullptr) callback->onStatus(PLAI::IReceiveDataCB::kStatusFailed);
}

bool CStorageHandler::doLoadObject(SERI::IComplexType& object)
{
    const std::string name = object.getName();
    const IClassClass* record = m_catalogue.findClass(name);
    bool loaded = false;
    if (record != nullptr) {
        CObjectArchive archive(m_archivePath);
        archive.load();
        CStorageSession session(m_catalogue, archive);
        loaded = session.load(object, *record, object.getObjectId());
    }
    if (!loaded) {
        QEL_TRACE(PLA::traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, kLoadFailedText, name,
                  kLoadFailedEnd);
    }
    return loaded;
}

std::int32_t CStorageHandler::doStoreObject(SERI::IComplexType& object)
{
    const std::string name = object.getName();
    const IClassClass* record = m_catalogue.findClass(name);
    bool stored = false;
    if (record != nullptr) {
        CObjectArchive archive(m_archivePath);
        archive.load();
        CStorageSession session(m_catalogue, archive);
        stored = session.store(object, *record, 0) && archive.save();
    }
    if (stored) return PLAI::IReceiveDataCB::kStatusDone;
    QEL_TRACE(PLA::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "doStoreObject: class ", name,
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
    archive.load();
    archive.patchObjectIds(pairs);
    return archive.save() ? PLAI::IReceiveDataCB::kStatusDone : PLAI::IReceiveDataCB::kStatusFailed;
}

}  // namespace PLA
