#include "machine/ASL/CCommandRunner.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/TraceChannel.h"

namespace ASL {

struct CCommandRunner::CStates {
    explicit CStates(CCommandRunner& owner)
        : root(owner, kRoot), working(owner, kWorking, &root), idle(owner, kIdle, &working, &root),
          executing(owner, kExecuting, &working, &root), terminationPrepared(owner, kTerminationPrepared, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CCommandRunner> root;
    OXF::OMOrStateOf<CCommandRunner> working;
    OXF::OMLeafStateOf<CCommandRunner> idle;
    OXF::OMLeafStateOf<CCommandRunner> executing;
    OXF::OMLeafStateOf<CCommandRunner> terminationPrepared;
};

CCommandRunner::CCommandRunner(OXF::OMThread* thread) : OMReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
    setRootState(&m_states->root);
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

void CCommandRunner::doStart(SYMI::CConfirmationTokenPtr token)
{
    if (!startBehavior()) token->fail();
}

void CCommandRunner::doPrepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evASLDoPrepareTerminate(std::move(token)));
}

bool CCommandRunner::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kWorking: return m_states->working.isIn();
    case kIdle: return m_states->idle.isIn();
    case kExecuting: return m_states->executing.isIn();
    case kTerminationPrepared: return m_states->terminationPrepared.isIn();
    }
    return false;
}

void CCommandRunner::clearQueue()
{
    m_commands.fill(nullptr);
    m_clients.fill(nullptr);
    m_writeIndex = 0;
    m_readIndex = 0;
    m_dispatchPending = false;
}

void CCommandRunner::add(CKmtCommand* command, IKMTFootCB* client)
{
    if (m_commands[m_writeIndex] != nullptr) {
        trace(TCSI::Level::Error, "CCommandRunner: command list full, command dropped");
        return;
    }
    m_commands[m_writeIndex] = command;
    m_clients[m_writeIndex] = client;
    m_writeIndex = static_cast<std::uint16_t>((m_writeIndex + 1) % kRingSize);
}

void CCommandRunner::dispatchNext()
{
    if (m_dispatchPending || m_commands[m_readIndex] == nullptr) return;
    CKmtCommand* command = m_commands[m_readIndex];
    IKMTFootCB* client = m_clients[m_readIndex];
    m_commands[m_readIndex] = nullptr;
    m_clients[m_readIndex] = nullptr;
    m_readIndex = static_cast<std::uint16_t>((m_readIndex + 1) % kRingSize);
    m_dispatchPending = true;
    sendOrFail(new evASLExecuteCommand(command, client));
}

void CCommandRunner::entryAction(int state)
{
    if (state == kIdle) {
        m_running = nullptr;
        dispatchNext();
    }
}

int CCommandRunner::defaultTransition(int state)
{
    if (state == kRoot) return m_states->working.enterDefault();
    clearQueue();
    return m_states->idle.enterDefault();
}

int CCommandRunner::reexecute(CKmtCommand* command, IKMTFootCB* client)
{
    m_states->executing.exitState();
    command->execute(client, this);
    m_states->executing.enterDefault();
    return eventConsumed;
}

int CCommandRunner::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    switch (state) {
    case kWorking:
        if (is(evASLDoPrepareTerminate::eventId)) {
            m_states->working.exitState();
            m_running = nullptr;
            m_states->terminationPrepared.enterDefault();
            return eventConsumed;
        }
        break;
    case kIdle:
        if (is(evASLAddToCmdList::eventId)) {
            const auto& added = static_cast<const evASLAddToCmdList&>(*event);
            add(added.command, added.callback);
            dispatchNext();
            return eventConsumed;
        }
        if (is(evASLExecuteCommand::eventId)) {
            const auto& next = static_cast<const evASLExecuteCommand&>(*event);
            m_dispatchPending = false;
            m_states->idle.exitState();
            m_running = next.command;
            next.command->resetCounters();
            next.command->execute(next.callback, this);
            m_states->executing.enterDefault();
            return eventConsumed;
        }
        if (is(evASLOnCommandExecuted::eventId) || is(evASLOnCommandFailed::eventId) ||
            is(evASLOnCommandTimeout::eventId) || is(evASLOnCommandCancelled::eventId)) {
            return eventConsumed;
        }
        break;
    case kExecuting:
        if (is(evASLAddToCmdList::eventId)) {
            const auto& added = static_cast<const evASLAddToCmdList&>(*event);
            add(added.command, added.callback);
            return eventConsumed;
        }
        if (is(evASLOnCommandFailed::eventId)) {
            const auto& attempt = static_cast<const evASLOnCommandFailed&>(*event);
            return reexecute(attempt.command, attempt.callback);
        }
        if (is(evASLOnCommandTimeout::eventId)) {
            const auto& attempt = static_cast<const evASLOnCommandTimeout&>(*event);
            return reexecute(attempt.command, attempt.callback);
        }
        if (is(evASLOnCommandExecuted::eventId)) {
            m_states->executing.exitState();
            m_states->idle.enterDefault();
            return eventConsumed;
        }
        if (is(evASLOnCommandCancelled::eventId)) {
            m_states->executing.exitState();
            clearQueue();
            m_states->idle.enterDefault();
            return eventConsumed;
        }
        break;
    case kTerminationPrepared: return eventConsumed;
    default: break;
    }
    return 0;
}

}  // namespace ASL
