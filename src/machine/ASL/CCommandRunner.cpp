/*
 * Queues commands in a ring and lets a statechart run them. The public calls only post events, and
 * the rows of the chart do the work on the ring. A start takes two steps: dispatchNext moves an
 * entry from the ring into an evASLExecuteCommand event, and the row taking that event runs the
 * command. The ring holds plain pointers and frees nothing, so commands and clients must stay
 * alive while they wait or run.
 */
#include "machine/ASL/CCommandRunner.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

// Failed and timed-out attempts lead from kExecuting back to itself without passing idle, so no
// waiting command can slip in between two attempts. Idle takes leftover reports without effect,
// since one may already be queued when its command ends. A cancel clears the ring before idle is
// entered, so the dispatch on entry finds nothing to start.
struct CCommandRunner::CChart : OXF::OMChartOf<CCommandRunner, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kWorking,             kRoot},
        {kIdle,                kWorking},
        {kExecuting,           kWorking},
        {kTerminationPrepared, kRoot},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state   entry                                 exit
        {kWorking, &S::clearQueue,                       {}},
        {kIdle,    {&S::forgetRunning, &S::dispatchNext}, {}},
    };
    static constexpr std::int16_t added = evASLAddToCmdList::eventId;
    static constexpr std::int16_t executed = evASLOnCommandExecuted::eventId;
    static constexpr std::int16_t failed = evASLOnCommandFailed::eventId;
    static constexpr std::int16_t timedOut = evASLOnCommandTimeout::eventId;
    static constexpr std::int16_t cancelled = evASLOnCommandCancelled::eventId;
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source     trigger                            guard  actions                                     target
        {kWorking,    evASLDoPrepareTerminate::eventId,  {},    &S::forgetRunning,                          kTerminationPrepared},
        {kIdle,       added,                             {},    {&S::addTaken, &S::dispatchNext},           OXF::OMStay},
        {kIdle,       evASLExecuteCommand::eventId,      {},    &S::executeTaken,                           kExecuting},
        {kIdle,       {executed, failed, timedOut},      {},    {},                                         OXF::OMStay},
        {kIdle,       cancelled,                         {},    {},                                         OXF::OMStay},
        {kExecuting,  added,                             {},    &S::addTaken,                               OXF::OMStay},
        {kExecuting,  failed,                            {},    &S::reexecuteTaken<evASLOnCommandFailed>,   kExecuting},
        {kExecuting,  timedOut,                          {},    &S::reexecuteTaken<evASLOnCommandTimeout>,  kExecuting},
        {kExecuting,  executed,                          {},    {},                                         kIdle},
        {kExecuting,  cancelled,                         {},    &S::clearQueue,                             kIdle},
    };
};

CCommandRunner::CCommandRunner(OXF::OMThread* thread) : TAslReactive(thread)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    makeChart(CChart::table());
}

CCommandRunner::~CCommandRunner() = default;

void CCommandRunner::addCommand(CKmtCommand* command, IKMTFootCB* client)
{
    sendOrFail(new evASLAddToCmdList(command, client));
}

void CCommandRunner::deleteLastCommands()
{
    trace(TCSI::Level::Info, "deleteLastCommands");
    sendOrFail(new evASLOnCommandCancelled);
}

// The null test matters while nothing runs: m_running is null then too, and a null command would
// otherwise pass as the running one. The check is made when the report comes in, before an event
// is posted.
bool CCommandRunner::isRunning(const CKmtCommand* command) const
{
    if (command != nullptr && command == m_running.load()) return true;
    trace(TCSI::Level::Info, "CCommandRunner: report of a command that is not running dropped");
    return false;
}

void CCommandRunner::onCommandExecuted(CKmtCommand* command)
{
    if (isRunning(command)) sendOrFail(new evASLOnCommandExecuted);
}

void CCommandRunner::onCommandFailed(CKmtCommand* command, IKMTFootCB* client)
{
    if (isRunning(command)) sendOrFail(new evASLOnCommandFailed(command, client));
}

void CCommandRunner::onCommandTimeout(CKmtCommand* command, IKMTFootCB* client)
{
    if (isRunning(command)) sendOrFail(new evASLOnCommandTimeout(command, client));
}

void CCommandRunner::clearQueue()
{
    // A null entry marks a free slot, so the entries have to be cleared along with the indexes; an
    // old pointer would be dispatched again or make the ring look full.
    m_commands.fill(nullptr);
    m_clients.fill(nullptr);
    m_writeIndex = 0;
    m_readIndex = 0;
    m_dispatchPending = false;
}

void CCommandRunner::add(CKmtCommand* command, IKMTFootCB* client)
{
    // No count is kept: a command at the write index means that the ring has come round to its
    // oldest waiting entry.
    if (m_commands[m_writeIndex] != nullptr) {
        trace(TCSI::Level::Error, "CCommandRunner: command list full, command dropped");
        return;
    }
    m_commands[m_writeIndex] = command;
    m_clients[m_writeIndex] = client;
    // Wraps at the end: after 15 comes (15 + 1) % 16 = 0.
    m_writeIndex = static_cast<std::uint16_t>((m_writeIndex + 1) % kRingSize);
}

void CCommandRunner::dispatchNext()
{
    // The chart is still idle between posting the execute event and taking it. Without the flag, a
    // command added in that gap would post a second one, which would arrive in kExecuting, where
    // no row takes it, and its command would be lost.
    if (m_dispatchPending || m_commands[m_readIndex] == nullptr) return;
    CKmtCommand* command = m_commands[m_readIndex];
    IKMTFootCB* client = m_clients[m_readIndex];
    // The slot is freed at dispatch and not at the end of the command, so 16 commands can wait
    // beside the running one.
    m_commands[m_readIndex] = nullptr;
    m_clients[m_readIndex] = nullptr;
    m_readIndex = static_cast<std::uint16_t>((m_readIndex + 1) % kRingSize);
    m_dispatchPending = true;
    sendOrFail(new evASLExecuteCommand(command, client));
}

void CCommandRunner::addTaken()
{
    const auto& added = OXF::takenEvent<evASLAddToCmdList>(*this);
    add(added.command, added.callback);
}

void CCommandRunner::executeTaken()
{
    const auto& next = OXF::takenEvent<evASLExecuteCommand>(*this);
    m_dispatchPending = false;
    // Set before execute, because a report made from within that call would otherwise be dropped
    // by isRunning.
    m_running = next.command;
    next.command->resetCounters();
    next.command->execute(next.callback, this);
}

// Attempt is the failed or the timed-out event; both carry the command and its client. Unlike
// executeTaken it leaves the counters alone, so that the command can tell how many attempts it has
// used, and m_running still names the same command.
template <class Attempt>
void CCommandRunner::reexecuteTaken()
{
    const auto& attempt = OXF::takenEvent<Attempt>(*this);
    attempt.command->execute(attempt.callback, this);
}

}  // namespace ASL
