#include "commands/CMDI/ICmdCB.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "commands/CMDI/CMDIEvents.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/Assertion.h"

namespace CMDI {

// Carries the outcomes of one callback to its thread. Each event object is reused; whichever
// of the two events is taken hands every waiting outcome on, in order. One waiting outcome
// sits in the state word itself (no lock); from a second one on they wait in a list under the
// lock until the list is taken.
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
        const std::uint32_t single = successful ? kSuccess : kFailure;
        std::uint32_t state = m_state.load(std::memory_order_acquire);
        while ((state & kWaiting) == kNone) {
            if (m_state.compare_exchange_weak(state, single | kQueued, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                if ((state & kQueued) == 0) sendEvent(successful);
                return;
            }
        }
        postToList(successful);
    }

    int rootTakeEvent() override
    {
        const OXF::IOxfEvent* event = getCurrentEvent();
        if (event != &m_successful && event != &m_failed) return eventNotConsumed;
        // The first step also clears the queued mark: from here on a post queues an event
        // again, while outcomes posted by the callbacks are still handed on in this round.
        bool first = true;
        std::uint32_t state = m_state.load(std::memory_order_acquire);
        for (;;) {
            const std::uint32_t waiting = state & kWaiting;
            if (waiting == kList) {
                {
                    std::lock_guard lock(m_mutex);
                    m_batch.swap(m_pending);
                    m_state.fetch_and(first ? ~(kWaiting | kQueued) : ~kWaiting, std::memory_order_acq_rel);
                }
                first = false;
                for (const bool successful : m_batch) tell(successful);
                m_batch.clear();
            } else {
                if (waiting == kNone && !first) break;
                if (!m_state.compare_exchange_weak(state, first ? kNone : state & ~kWaiting, std::memory_order_acq_rel,
                                                   std::memory_order_acquire)) {
                    continue;
                }
                first = false;
                if (waiting != kNone) tell(waiting == kSuccess);
            }
            state = m_state.load(std::memory_order_acquire);
        }
        return eventConsumed;
    }

private:
    // What waits (kWaiting bits), and whether an event is queued.
    static constexpr std::uint32_t kNone = 0;
    static constexpr std::uint32_t kSuccess = 1;
    static constexpr std::uint32_t kFailure = 2;
    static constexpr std::uint32_t kList = 3;
    static constexpr std::uint32_t kWaiting = 3;
    static constexpr std::uint32_t kQueued = 4;

    // A second waiting outcome: the one in the state word moves into the list first.
    void postToList(bool successful)
    {
        std::lock_guard lock(m_mutex);
        std::uint32_t state = m_state.load(std::memory_order_acquire);
        for (;;) {
            const std::uint32_t waiting = state & kWaiting;
            std::uint32_t wanted = kList | kQueued;
            if (waiting == kNone) wanted = (successful ? kSuccess : kFailure) | kQueued;
            if (!m_state.compare_exchange_weak(state, wanted, std::memory_order_acq_rel, std::memory_order_acquire)) {
                continue;
            }
            if (waiting == kSuccess || waiting == kFailure) m_pending.push_back(waiting == kSuccess);
            if (waiting != kNone) m_pending.push_back(successful);
            if ((state & kQueued) == 0) sendEvent(successful);
            return;
        }
    }

    void sendEvent(bool successful)
    {
        if (OXF::OMThread* thread = m_callback.getThread()) setThread(thread, false);
        const bool sent = send(successful ? static_cast<OXF::IOxfEvent*>(&m_successful) : &m_failed);
        QEL_ASSERT(sent);
    }

    void tell(bool successful)
    {
        if (successful) {
            m_callback.onCmdSuccessful();
        } else {
            m_callback.onCmdFailed();
        }
    }

    ICmdCB& m_callback;
    evCMDINotifySuccessful m_successful;
    evCMDINotifyFailed m_failed;
    std::atomic<std::uint32_t> m_state{kNone};
    std::mutex m_mutex;
    std::vector<bool> m_pending;  // under the lock
    std::vector<bool> m_batch;    // only on the notifier's thread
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
