#include "commands/CMDI/ICmdCB.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "commands/CMDI/CMDIEvents.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/Assertion.h"

namespace CMDI {

// Carries the outcomes of one callback to its thread. Each event object is reused; outcomes
// wait in order in a list, and whichever of the two events is taken hands them all on.
class ICmdCB::CAsyncNotifier : public OXF::OMReactive {
public:
    explicit CAsyncNotifier(ICmdCB& callback) : m_callback(callback)
    {
        m_successful.setDeleteAfterConsume(false);
        m_failed.setDeleteAfterConsume(false);
        const bool started = startBehavior();
        QEL_ASSERT(started);
    }
    // The queue must let go of the member events before they are destroyed.
    ~CAsyncNotifier() override { cancelEvents(); }

    void post(bool successful)
    {
        OXF::IOxfEvent* event = nullptr;
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(successful);
            m_posts.store(m_posts.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            if (m_queued) return;
            m_queued = true;
            if (OXF::OMThread* thread = m_callback.getThread()) setThread(thread, false);
            event = successful ? static_cast<OXF::IOxfEvent*>(&m_successful) : &m_failed;
        }
        const bool sent = send(event);
        QEL_ASSERT(sent);
    }

    int rootTakeEvent() override
    {
        const OXF::IOxfEvent* event = getCurrentEvent();
        if (event != &m_successful && event != &m_failed) return eventNotConsumed;
        // The outcomes are taken a batch at a time, in order; those posted by the callbacks
        // follow in the next batch. The count of posts tells without the lock whether any came.
        bool first = true;
        std::uint64_t seen = 0;
        for (;;) {
            if (!first && m_posts.load(std::memory_order_acquire) == seen) break;
            {
                std::lock_guard lock(m_mutex);
                if (first) m_queued = false;
                first = false;
                seen = m_posts.load(std::memory_order_relaxed);
                if (m_pending.empty()) break;
                m_batch.swap(m_pending);
            }
            for (const bool successful : m_batch) {
                if (successful) {
                    m_callback.onCmdSuccessful();
                } else {
                    m_callback.onCmdFailed();
                }
            }
            m_batch.clear();
        }
        return eventConsumed;
    }

private:
    ICmdCB& m_callback;
    evCMDINotifySuccessful m_successful;
    evCMDINotifyFailed m_failed;
    std::mutex m_mutex;
    std::vector<bool> m_pending;
    std::vector<bool> m_batch;  // only on the notifier's thread
    bool m_queued = false;
    // Posts so far; changed only under the lock.
    std::atomic<std::uint64_t> m_posts{0};
};

ICmdCB::ICmdCB() : m_notifier(new CAsyncNotifier(*this)) {}

ICmdCB::~ICmdCB()
{
    delete m_notifier;
}

void ICmdCB::postFailed()
{
    m_notifier->post(false);
}

void ICmdCB::postSuccessful()
{
    m_notifier->post(true);
}

}  // namespace CMDI
