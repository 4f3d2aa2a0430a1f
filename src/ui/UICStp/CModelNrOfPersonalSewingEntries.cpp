/*
 * Adds two counts into one number: the entries a thumbnail filter finds in the MyCombination
 * catalogue, read on the window thread, and the entries of the Personal device, counted on a
 * detached helper thread. customizeWidget leads to recount, which calls countPersonal; helper and
 * model meet in a shared CCount, guarded by its mutex.
 */
#include "ui/UICStp/CModelNrOfPersonalSewingEntries.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "serialisation/BTI/CByteArray.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/SDDI/CSynchronousStorageDeviceCatalog.h"
#include "ui/UICStp/TraceChannel.h"
#include "ui/UICUtil/CUIStorageDeviceCatalog.h"
#include "ui/UICUtil/CUIStorageDeviceCatalogModels.h"

namespace UICStp {

// One count of the Personal device, shared by the helper thread and the model.
struct CModelNrOfPersonalSewingEntries::CCount {
    // Guards done and entries, which the helper writes and the window thread reads.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::int32_t entries = 0;
};

CModelNrOfPersonalSewingEntries::CModelNrOfPersonalSewingEntries(UICUtil::CUIStorageDeviceCatalog* personal,
                                                                 UICUtil::CUIStorageDeviceCatalog* myCombination)
    : m_myCombination(myCombination), m_personal(personal)
{
}

// A count still running finishes on its own thread and frees its state there.
CModelNrOfPersonalSewingEntries::~CModelNrOfPersonalSewingEntries() = default;

void CModelNrOfPersonalSewingEntries::customizeWidget(UIF::CUIFWidget*)
{
    recount();
}

void CModelNrOfPersonalSewingEntries::recount()
{
    m_count = 0;
    if (m_myCombination != nullptr) {
        const MMU::CRcPtr<PARI::CParameter> filter(new PARI::CParameter(kThumbnailProperty, new PARI::CVariant(BTI::CByteArray())));
        // With no catalogue or no result model this share stays 0.
        if (UIF::CUIFValueModel* thumbnails = m_myCombination->getFilterResultModel(filter)) {
            m_count = PARI::CVariant::truncateToLong(thumbnails->getValue());
        }
    }
    // With 3 combinations and a last Personal count of 5, a timed-out wait still gives 8.
    m_count += countPersonal();
}

std::int32_t CModelNrOfPersonalSewingEntries::countPersonal()
{
    if (m_running == nullptr) {
        auto count = std::make_shared<CCount>();
        std::thread([count] {
            std::int32_t entries = 0;
            {
                // Closed before the count is reported, so nothing of it outlives the wait.
                SDDI::CSynchronousStorageDeviceCatalog personal(kPersonalDevice);
                entries = SDDI::CSynchronousStorageDeviceCatalog::countEntries(personal.openCatalog().get(), true);
            }
            // Locked only after the device work: the timed wait must take the mutex again before
            // it returns, so a lock held during the count would stretch it beyond kCountWaitMs.
            std::lock_guard lock(count->mutex);
            count->entries = entries;
            count->done = true;
            count->finished.notify_all();
        }).detach();
        m_running = std::move(count);
    }
    std::unique_lock lock(m_running->mutex);
    // The predicate also catches a count that finished before the wait began, whose notification
    // is already gone. After a timeout m_running stays set, so the next call waits for the same
    // count.
    if (m_running->finished.wait_for(lock, kCountWaitMs, [&] { return m_running->done; })) {
        m_lastPersonal = m_running->entries;
        // Unlocked first, because the reset below may drop the last reference and destroy the
        // mutex, which must not be locked then.
        lock.unlock();
        m_running = nullptr;
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "CModelNrOfPersonalSewingEntries: Personal not counted yet, showing the last count");
    }
    return m_lastPersonal;
}

}  // namespace UICStp
