// Runs queued sensor-foot commands strictly one at a time on the stitch regulation's thread,
// so that an answer on the wire always belongs to the command that runs. Commands wait in a
// ring of 16 entries; a command added while all 16 wait is dropped with an Error trace. Before
// a queued command first runs its retry counts are cleared; an attempt that failed or timed
// out runs it again with the counts kept; the next command starts once the running one has
// called finish. Reports of a command other than the running one (a late one, or one of a
// cancelled command) are dropped. addCommand and deleteLastCommands may be called from any
// thread; they only queue events.
//
// States: working (idle, executing) and terminationPrepared, which takes nothing. Entering
// working clears the ring; entering idle dispatches the next command.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/TAslReactive.h"

namespace ASL {

class CCommandRunner : public TAslReactive<CCommandRunner>, public IKmtCommandExecutor {
public:
    enum State { kRoot, kWorking, kIdle, kExecuting, kTerminationPrepared };
    static constexpr std::uint16_t kRingSize = 16;

    // On that worker thread (null or the framework main thread is a failed check).
    explicit CCommandRunner(OXF::OMThread* thread);
    ~CCommandRunner() override;

    void addCommand(CKmtCommand* command, IKMTFootCB* client);
    // Drops every waiting command and stops waiting for the running one; nothing while idle.
    void deleteLastCommands();

    void onCommandExecuted(CKmtCommand* command) override;
    void onCommandFailed(CKmtCommand* command, IKMTFootCB* client) override;
    void onCommandTimeout(CKmtCommand* command, IKMTFootCB* client) override;

    // The command that runs, or null.
    CKmtCommand* getRunningCommand() const { return m_running.load(); }

private:
    struct CChart;

    void clearQueue();
    void add(CKmtCommand* command, IKMTFootCB* client);
    void dispatchNext();
    bool isRunning(const CKmtCommand* command) const;
    // The actions of the rows, on the event taken.
    void forgetRunning() { m_running = nullptr; }
    void addTaken();
    void executeTaken();
    template <class Attempt>
    void reexecuteTaken();

    std::array<IKMTFootCB*, kRingSize> m_clients{};
    bool m_dispatchPending = false;
    std::array<CKmtCommand*, kRingSize> m_commands{};
    std::uint16_t m_writeIndex = 0;
    std::uint16_t m_readIndex = 0;
    std::atomic<CKmtCommand*> m_running{nullptr};
};

}  // namespace ASL
