// The message timer table: 60 slots of running message timers, counted in 10 ms ticks of the
// framework's tick (CMyTimerFactory) once messaging has started. An expired timer's tick is
// posted to its receiver's thread unless the previous one still waits there; a periodic timer
// then counts its period again, a one-shot timer leaves its slot.
//
// Each running timer keeps the tick count at which it expires. The table follows the clock of
// the tick timer: it asks that timer to call back at the tick of its earliest timer, lets the
// ticks in between pass uncalled and counts them whenever the count is read.
//
// On a clock that follows the steady clock, the timer of a receiver whose thread runs the
// framework's loop expires by that thread's own wake-up (OMThread::wakeUpAt): the thread wakes
// at its earliest expiry by itself, posts its ticks into its own queue and sets its next
// wake-up, and the tick's thread neither wakes for it nor wakes it; a thread that woke for its
// ticks alone handles them at once, without queueing them. Such a thread that is late
// posts one tick for the expiries it missed, and its timer keeps its beat. Every other timer
// (the window thread's, and all on a stepped clock) expires by the tick as described above.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "messaging/MSGI/CMsgTimer.h"
#include "platform/Sync.h"

namespace OXF {
class OMOSTimer;
class OMThread;
}

namespace MSGI {

class CTimerCBMgr {
public:
    using Receiver = CMsgTimer::CMsgTimerReceiver;

    static constexpr std::int32_t slotCount = 60;
    static constexpr std::uint32_t tickMs = 10;
    static constexpr std::uint32_t maximumTicks = 65535;

    // Builds the free list of the slots; the program entry calls it once, later calls do nothing.
    static void initialize();
    static CTimerCBMgr& instance();

    // Takes a slot for the receiver (see CMsgTimerReceiver for the failed checks).
    void start(Receiver& receiver, std::uint32_t milliseconds, bool periodic);
    // Frees the receiver's slot, if it has one, and makes a tick still waiting stale.
    void stop(Receiver& receiver);
    bool isRunning(const Receiver& receiver);
    // One tick: the tick timer's served tick when the table follows its clock, else the next.
    // Counts it (and the uncalled ticks before it) and posts the ticks of the timers that
    // expired. Nothing is counted before messaging has started.
    void advance();
    std::int32_t getFreeCount();
    // The ticks counted so far (wrapping): the clock of everything that runs on message timers.
    std::uint32_t getTickCount();
    // The ticks of the count that came late so far (wrapping): as many as the callbacks of the
    // followed clock were late, the time in which the clock's thread could not run and no timer
    // expired on time (a busy host stops that thread now and then). They are counted as the
    // count catches up with the clock after a late callback.
    std::uint32_t getLateTickCount();
    // Both counts for a reader that must not wait for the table's lock (the thread watchdog):
    // caught up when the lock is free, else as the holder of the lock last left them. A thread
    // that holds the lock and does not get a processor then holds up the ticks, not the readers.
    struct Counts {
        std::uint32_t ticks;
        std::uint32_t lateTicks;
    };
    Counts peekCounts();
    // The ticks as the table last counted them, without its lock and without reading the clock
    // (behind the clock by as much as nothing has read the count meanwhile).
    std::uint32_t getSeenTickCount() const { return m_seenTicks.load(std::memory_order_acquire); }

    // A tick to hand out: the receiver, and the start of its timer that the tick belongs to.
    struct Expiry {
        Receiver* receiver;
        std::uint32_t generation;
    };

    // The tick timer whose clock the table follows from now on (null: none, each advance is
    // the next tick). The factory's timer sets itself, and clears itself before it goes.
    void follow(OXF::OMOSTimer* timer);
    // A receiving object moved to another thread: its timers wake the new one.
    void receiverMoved();

private:
    struct Slot {
        Receiver* receiver = nullptr;
        std::uint32_t period = 0;
        // The count at which the timer expires next.
        std::uint64_t due = 0;
        bool periodic = false;
        // Expires by its thread's own wake-up rather than by the tick: that thread then.
        bool ownWakeUp = false;
        OXF::OMThread* thread = nullptr;
    };

    // The thread's loop calls it once the wake-up time has come, on the thread.
    static void serve(OXF::OMThread& thread, bool idle);

    CTimerCBMgr() = default;
    void freeSlot(Receiver& receiver);
    // All under the lock.
    // The count up to the followed clock, short of the tick of the earliest timer.
    void catchUp();
    // The same with the clock's elapsed ticks read already.
    void catchUpTo(std::uint64_t elapsed);
    // The running slot served by the tick that expires first; null when none runs.
    const Slot* earliestSlot() const;
    // The clock's tick at which the slot expires.
    std::uint64_t clockTickOf(const Slot& slot) const;
    void askForEarliest();
    // Moves the count up to the clock's tick.
    void countTo(std::uint64_t clockTick);
    static Expiry expiryOf(Receiver& receiver);
    // Posts the ticks (slot order), waking each thread once.
    static void postTicks(Expiry* expired, std::size_t count);
    // On the receivers' own thread with nothing queued: hands each its tick at once, as the
    // queue would.
    static void deliverTicks(Expiry* expired, std::size_t count);
    // The expired timers of the thread that wake it by themselves, and its next wake-up.
    void serveThread(OXF::OMThread& thread, bool idle);
    // Whether the receiver's timer can expire by its thread's own wake-up.
    bool wakesItself(Receiver& receiver) const;
    // Sets the thread's wake-up to the earliest expiry of its timers that wake it (none
    // without).
    void wakeUpFor(OXF::OMThread* thread);
    void wakeUpAll();
    // When the count falls due on the steady clock (ns).
    std::int64_t timeOfCount(std::uint64_t count) const;

    host::ShortMutex m_mutex;
    std::uint64_t m_count = 0;
    bool m_initialized = false;
    OXF::OMOSTimer* m_clock = nullptr;
    // Messaging had started at the last advance: from then on the count follows the clock.
    bool m_counting = false;
    // The clock's tick that the count stands for.
    std::uint64_t m_clockTick = 0;
    // How late the last callback came; the late ticks the count has still to catch up, and
    // those it has counted.
    std::uint64_t m_lateness = 0;
    std::uint64_t m_lateOwed = 0;
    std::uint64_t m_lateTicks = 0;
    // The counts as countTo left them, for peekCounts: the late ticks stored before the ticks.
    std::atomic<std::uint32_t> m_seenTicks{0};
    std::atomic<std::uint32_t> m_seenLateTicks{0};
    std::array<Slot, slotCount> m_slots{};
    std::vector<std::int32_t> m_free;
};

}  // namespace MSGI
