// The runner of one command: a reactive object on the session's thread that takes the
// command's execute events and carries its time-out.
//
//   ROOT ── running ──evCMDIWaitForTimeout (command running)──▶ checkTimeout (timer started)
//           checkTimeout ──evCMDICancelTimeout──▶ running (timer stopped)
//
// An execute event in running executes the command (after its bindings) unless that run was
// terminated. A time-out longer than the message timer can count runs in several laps. The
// runner reuses one execute event of its own; a start while that one is still queued takes a
// pooled one.
#pragma once

#include <atomic>
#include <cstdint>

#include "commands/CMDI/ICmd.h"
#include "framework/OXF/OMTableReactive.h"

namespace CMDI {

class ICmd::CAsyncRunner : public OXF::OMTableReactive<ICmd::CAsyncRunner> {
public:
    enum State { ROOT, running, checkTimeout, stateCount };

    // The longest lap of the message timer.
    static constexpr std::int32_t maxLapMs = 655'350;

    // Starts its statechart (a failed check when it cannot).
    CAsyncRunner(ICmd& command, OXF::OMThread* thread);
    // Lets the queue go of its own execute event; deleted while that event is being taken, it
    // leaves the event to the dispatch to delete.
    ~CAsyncRunner() override;

    // Queues the execute event of the run.
    void sendExecute(std::uint32_t run);

    // Queues the cancel event while a time-out is pending.
    void cancel()
    {
        if (isTimingOut()) sendCancel();
    }

private:
    struct CChart;
    class CTimeout;

    int rootTakeEvent() override;
    // The statechart's guards and actions: the execute event's run, the command's bindings,
    // its work or failure, and the time-out's timer.
    bool isTakenRunCurrent() const;
    bool bindsTakenRun();
    bool isCommandRunning() const { return m_command.isRunning(); }
    void executeCommand() { m_command.execute(); }
    void failCommand() { m_command.notifyFailed(); }
    void startTimer();
    void beginTiming();
    void endTiming();

    void startLap();
    void onExpired();
    bool isTimingOut() const { return m_timing.load(std::memory_order_relaxed); }
    void sendCancel();

    ICmd& m_command;
    CTimeout* m_timer = nullptr;
    std::int32_t m_leftMs = 0;
    struct COwnExecute;
    COwnExecute* m_execute;
    // While m_execute is queued.
    std::atomic<bool> m_executeQueued{false};
    // The run of the execute event being taken.
    std::uint32_t m_takenRun = 0;
    // While checkTimeout is active (also read by a cancel from another thread).
    std::atomic<bool> m_timing{false};
};

}  // namespace CMDI
