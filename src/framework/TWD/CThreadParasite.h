// A small reactive object that lives on one watched worker thread and shows whether that
// thread still serves its events: a periodic message timer (half the deadline) posts a timer
// message to the thread, and each one the thread serves is a sign of life. The thread is late
// when more than the deadline passes between two signs of life (then it stays marked late until
// markAlive), or when the last one is older than the deadline now. Time is the message timers'
// clock, so nothing counts as late before messaging has started. A thread is judged by the time
// it had: the ticks by which that clock's own callbacks came late (the host did not run its
// thread, so no timer message could be posted) and the time the watched thread spent ready to
// run while the host ran others (host::RunnableWait) do not count against it. The kernel counts
// such a wait only once the thread runs, so a thread that is ready to run when it is judged is
// late only once it has also run for the deadline since its last sign of life. A thread that
// blocks, loops or deadlocks is not kept waiting that way, and is late at its deadline.
//
// The thread is supervised from the parasite's start, from markAlive and from each judgement
// until ten deadlines after the last of them. Only then does a sign of life read the clocks and
// the kernel's figures; otherwise it costs nothing and keeps nothing but the note that the
// thread served, and the first judgement after such a sign counts the deadline from then.
//
// Statechart: root CThreadParasite_ROOT with the leaves CThreadParasite_Working (entered when
// the behaviour starts) and CThreadParasite_Stopped, which evTWDStop enters after stopping the
// timer. The token the event carries is released when the event is deleted after dispatch.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMState.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "platform/RunnableWait.h"
#include "system/SYMI/CConfirmationToken.h"

namespace THMI {
class IWorkingThread;
}

namespace TWD {

class CThreadParasite_ROOT;
class CThreadParasite_Stopped;
class CThreadParasite_Working;

// Asks a parasite to stop; the token is held until the event is deleted.
struct evTWDStop : OXF::OMEventOf<3001> {
    explicit evTWDStop(const SYMI::CConfirmationTokenPtr& token) : token(token) {}
    SYMI::CConfirmationTokenPtr token;
};

class CThreadParasite : public OXF::OMReactive, public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    // Built on a worker thread (the watchdog's owner's); moves itself and its timer messages to
    // the watched thread and starts Working. A null thread or a behaviour that does not start is
    // a failed check.
    CThreadParasite(THMI::IWorkingThread* workingThread, std::uint32_t deadlineMs);
    // Deleting a parasite that is still Working is a failed check.
    ~CThreadParasite() override;

    // The liveness test: true once stopped; otherwise true while the thread is not late.
    bool isAlive() const;
    // Deadlines after the last judgement (or markAlive) for which signs of life are kept.
    static constexpr std::uint32_t supervisedDeadlines = 10;
    // Clears the late mark and counts the deadline from now.
    void markAlive();
    bool isStopped() const { return m_stopped.load(std::memory_order_acquire); }

    std::uint32_t getDeadline() const { return m_deadlineMs; }
    OXF::OMThread* getWatchedThread() const { return m_watched; }
    std::uint32_t getWatchedThreadId() const { return m_watchedId; }
    // The message-timer tick at which the thread last served a timer message while supervised
    // (or the parasite was built, marked alive or re-based by a judgement).
    std::uint32_t getLastSignOfLife() const { return m_lastSign.load(std::memory_order_acquire); }

    // A timer message, on the watched thread.
    void receive(const MSGI::CMsgTimer& tick) override;

    // Deletes the parasite on its own thread after what is queued for it there; at once on that
    // thread or when the thread has ended.
    void destroy();
    void onEventNotQueued(OXF::IOxfEvent* event) override;

private:
    friend class CThreadParasite_ROOT;
    friend class CThreadParasite_Working;

    // What the clocks and the kernel said at a sign of life, or say now.
    struct CMoment {
        std::uint32_t ticks;
        std::uint32_t lateTicks;
        std::uint64_t waitedNs;
        std::uint64_t ranNs;
        bool runnable;
    };
    // Whether the thread is ready to run is asked only for a judgement: a sign of life keeps
    // the times alone.
    CMoment moment(bool judged) const;
    CMoment lastSign() const;
    void keepSign(const CMoment& moment) const;
    // Signs of life are kept for the supervision time from the tick on.
    void supervise(std::uint32_t tick) const;
    // Whether more than the deadline has passed since the sign of life, not counting late ticks
    // nor the time the thread waited to run as far as the kernel has counted it.
    bool isOverdue(const CMoment& since, const CMoment& current) const;
    // Whether the thread is ready to run and has not run for the deadline since the sign of
    // life: it may be in a wait for a processor that the kernel has not counted yet.
    bool mayBeWaitingToRun(const CMoment& since, const CMoment& current) const;
    int enterStopped();

    const std::uint32_t m_deadlineMs;
    OXF::OMThread* const m_watched;
    const std::uint32_t m_watchedId;
    std::atomic<bool> m_alive{true};
    std::atomic<bool> m_stopped{false};
    // Set by destroy() while it asks for the termination; tells it of a refusal.
    bool* m_terminationRefused = nullptr;
    // The last sign of life kept; a judgement that finds a later one not kept keeps itself.
    mutable std::atomic<std::uint32_t> m_lastSign;
    // The late ticks of the clock, and how long the thread had waited to run and had run, at
    // the last sign of life.
    mutable std::atomic<std::uint32_t> m_lateAtSign;
    const std::unique_ptr<host::RunnableWait> m_runnableWait;
    mutable std::atomic<std::uint64_t> m_waitedAtSign{0};
    mutable std::atomic<std::uint64_t> m_ranAtSign{0};
    // The tick up to which signs of life are kept, and whether one came later, not kept.
    mutable std::atomic<std::uint32_t> m_supervisedUntil{0};
    mutable std::atomic<bool> m_signedUnsupervised{false};
    CThreadParasite_ROOT* m_root;
    CThreadParasite_Working* m_working;
    CThreadParasite_Stopped* m_stoppedState;
};

class CThreadParasite_ROOT : public OXF::OMComponentState {
public:
    explicit CThreadParasite_ROOT(CThreadParasite& owner) : m_owner(owner) {}
    int enterDefault() override;

private:
    CThreadParasite& m_owner;
};

class CThreadParasite_Working : public OXF::OMLeafState {
public:
    CThreadParasite_Working(CThreadParasite& owner, OXF::OMComponentState* root) : OMLeafState(root, root), m_owner(owner) {}
    int takeEvent() override;

private:
    CThreadParasite& m_owner;
};

// Takes no event.
class CThreadParasite_Stopped : public OXF::OMLeafState {
public:
    explicit CThreadParasite_Stopped(OXF::OMComponentState* root) : OMLeafState(root, root) {}
};

}  // namespace TWD
