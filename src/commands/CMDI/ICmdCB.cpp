#include "commands/CMDI/ICmdCB.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "commands/CMDI/CMDIEvents.h"
#include "commands/CMDI/CallingThread.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"

namespace CMDI {

// Carries the outcomes of one callback to its thread. Each event object is reused.
//
// The shared way, for posts from any thread: whichever of the two events m_successful and
// m_failed is taken hands every waiting outcome on, in order. One waiting outcome sits in the
// state word itself (no lock); from a second one on they wait in a list under the lock until
// the list is taken.
//
// The own way, for a post on the callback's own thread while nothing waits on the shared way
// (no outcome, no queued event): the outcome waits in a list that only that thread touches,
// behind the own event, without a locked step. Outcomes keep their order across the two ways:
// a post finds the shared way busy only with outcomes that came before it (and then takes the
// shared way itself), and a take of the shared way stops handing on outcomes that came after
// one that took the own way, leaving them to their queued event.
class ICmdCB::CAsyncNotifier : public OXF::OMReactive {
public:
    explicit CAsyncNotifier(ICmdCB& callback) : m_callback(callback)
    {
        m_successful.setDeleteAfterConsume(false);
        m_failed.setDeleteAfterConsume(false);
        m_ownEvent.setDeleteAfterConsume(false);
        const bool started = startBehavior();
        QEL_ASSERT(started);
    }
    // The queue must let go of the member events before they are destroyed.
    ~CAsyncNotifier() override { cancelEvents(); }

    void post(bool successful)
    {
        if (postOwn(successful)) return;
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
        if (event == &m_ownEvent) {
            takeOwn();
            return eventConsumed;
        }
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
            // An outcome that took the own way meanwhile comes before what waits now.
            if (m_ownQueued.load(std::memory_order_relaxed)) break;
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

    // The own way; false when the post must take the shared way.
    bool postOwn(bool successful)
    {
        if (m_state.load(std::memory_order_acquire) != kNone) return false;
        OXF::OMThread* thread = m_callback.getThread();
        if (thread == nullptr || !isOwnThread(thread)) return false;
        m_ownOutcomes.push_back(successful);
        if (m_ownQueued.load(std::memory_order_relaxed)) return true;
        m_ownQueued.store(true, std::memory_order_relaxed);
        if (thread != getThread()) setThread(thread, false);
        const bool sent = send(&m_ownEvent);
        QEL_ASSERT(sent);
        return true;
    }

    // Whether the caller runs on the callback's thread, and that thread is the one the own way
    // belongs to: the first such thread keeps it, so that only one thread ever touches it.
    bool isOwnThread(OXF::OMThread* thread)
    {
        OXF::OMThread* owner = m_ownThread.load(std::memory_order_acquire);
        if (owner == thread) return m_ownThreadId.load(std::memory_order_acquire) == callingThreadId();
        if (owner != nullptr) return false;
        const std::uint32_t id = thread->getOSThreadId();
        if (id == 0 || id != callingThreadId()) return false;
        if (!m_ownThread.compare_exchange_strong(owner, thread, std::memory_order_acq_rel)) return false;
        m_ownThreadId.store(id, std::memory_order_release);
        return true;
    }

    // Outcomes posted by the callbacks on the way are handed on in this round too.
    void takeOwn()
    {
        for (std::size_t next = 0; next < m_ownOutcomes.size(); ++next) tell(m_ownOutcomes[next]);
        m_ownOutcomes.clear();
        m_ownQueued.store(false, std::memory_order_relaxed);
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
    // The own way: the thread it belongs to (set once) and what only that thread touches.
    std::atomic<OXF::OMThread*> m_ownThread{nullptr};
    std::atomic<std::uint32_t> m_ownThreadId{0};
    evCMDINotifyOnOwnThread m_ownEvent;
    std::vector<bool> m_ownOutcomes;
    // While m_ownEvent is queued or being taken; read by a take of the shared way.
    std::atomic<bool> m_ownQueued{false};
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
