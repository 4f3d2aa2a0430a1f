/*
 * Serves framework events and PEG messages from one queue. A pushed message becomes a node in a
 * pending list plus an event that carries the node; the event loop hands out the message if it is
 * still valid and frees the node. The list lets folding and purging reach messages whose events
 * are still queued. The host adapter arrives with a start event, is run by the main loop and is
 * deleted once its run returns.
 */
#include "ui/UUII/CUUIWinThread.h"

#include <atomic>

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OMTimerManager.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "ui/UUII/IUUIWinMsgAdapter.h"
#include "ui/UUII/UUIIEvents.h"

namespace UUII {

namespace {

// Guards only the making of the thread; findInstance reads the atomic pointer without it.
std::mutex s_instanceLock;
std::atomic<CUUIWinThread*> s_instance{nullptr};

}  // namespace

// The statechart as its rows: one state, running; the end of the thread leaves it.
struct CUUIWinThread::CChart : OXF::OMChartOf<CUUIWinThread, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kRunning, kRoot}};
    // The PEG message row needs no action, because runEventLoop has taken the node before it
    // dispatches the event.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger                                 guard  actions                           target
        {kRunning, evUUIStartWinLoop::eventId,             {},    &S::takeStartWinLoop,             OXF::OMStay},
        {kRunning, evUUIPrepareTerminateWinLoop::eventId,  {},    &S::takePrepareTerminateWinLoop,  OXF::OMStay},
        {kRunning, evUUITerminateWinLoop::eventId,         {},    &S::terminateWinLoopNow,          OXF::OMStay},
        {kRunning, evUUITerminateWinThread::eventId,       {},    &S::endThread,                    OXF::OMNoTarget},
        {kRunning, evUUIPegMessage::eventId,               {},    {},                               OXF::OMStay},
        {kRunning, evUUIRun::eventId,                      {},    &S::runTakenWork,                 OXF::OMStay},
    };
};

CUUIWinThread* CUUIWinThread::getInstance()
{
    std::lock_guard lock(s_instanceLock);
    if (CUUIWinThread* thread = s_instance.load()) return thread;
    auto* thread = new CUUIWinThread;
    s_instance.store(thread);
    // The statechart is started before the OS thread, so the loop never dispatches to a chart that
    // has not been started.
    QEL_ASSERT(thread->startBehavior());
    thread->start();
    return thread;
}

CUUIWinThread* CUUIWinThread::findInstance()
{
    return s_instance.load();
}

CUUIWinThread::CUUIWinThread()
    : OMThread("WinThread", 0, kStackSize, kQueueSize, true), OMTableReactive(this)
{
    makeChart(CChart::table());
}

CUUIWinThread::~CUUIWinThread()
{
    CUUIWinThread* self = this;
    // From here on releaseNode finds no thread and only frees its node, without touching this
    // object's list.
    s_instance.compare_exchange_strong(self, nullptr);
    IUUIWinMsgAdapter* adapter = m_adapter;
    // The pointer is cleared under the lock before the adapter is deleted, so a thread that is
    // queueing an event cannot wake a deleted adapter.
    setAdapter(nullptr);
    delete adapter;
    // Nodes still queued are freed with their events.
    m_first = m_last = nullptr;
    m_startToken = nullptr;
}

PegMessage CUUIWinThread::exitMessage()
{
    return PegMessage(PM_EXIT, PegThing::Presentation());
}

void CUUIWinThread::setAdapter(IUUIWinMsgAdapter* adapter)
{
    std::lock_guard lock(m_adapterLock);
    m_adapter = adapter;
}

void CUUIWinThread::startWinLoop(IUUIWinMsgAdapter* adapter, SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evUUIStartWinLoop(adapter, token));
}

bool CUUIWinThread::hasAdapter()
{
    std::lock_guard lock(m_adapterLock);
    return m_adapter != nullptr;
}

void CUUIWinThread::prepareTerminateWinLoop(SYMI::CConfirmationTokenPtr token)
{
    if (!hasAdapter()) return;  // the token goes with the argument
    sendOrFail(new evUUIPrepareTerminateWinLoop(token));
}

void CUUIWinThread::terminateWinLoop()
{
    if (hasAdapter()) sendOrFail(new evUUITerminateWinLoop);
}

void CUUIWinThread::terminateWinThread()
{
    sendOrFail(new evUUITerminateWinThread);
}

void CUUIWinThread::copyScreenToClipboard()
{
    if (m_adapter) m_adapter->copyScreenToClipboard();
}

bool CUUIWinThread::post(std::function<void()> work)
{
    auto* event = new evUUIRun(std::move(work));
    // An event that was refused still belongs to this method.
    if (send(event)) return true;
    delete event;
    return false;
}

bool CUUIWinThread::queueEvent(OXF::IOxfEvent* event, const OXF::IOxfEventGenerationParams& params)
{
    // Held from the put on: the event may end the thread, whose destructor waits for the lock.
    std::lock_guard lock(m_adapterLock);
    const bool queued = OMThread::queueEvent(event, params);
    // With a host window the thread waits in the adapter and not on the queue alone, so the
    // adapter has to be told of the new event.
    if (m_adapter) m_adapter->wakeUp();
    return queued;
}

int CUUIWinThread::execute()
{
    if (THM::CThreadMgr::exists()) THM::CThreadMgr::instance().registerThread(this, "WinThread");
    runEventLoop(nullptr);
    return 0;
}

void CUUIWinThread::append(CPegMessage* node)
{
    node->prev = m_last;
    node->next = nullptr;
    if (m_last) {
        m_last->next = node;
    } else {
        m_first = node;
    }
    m_last = node;
}

void CUUIWinThread::unlink(CPegMessage* node)
{
    // The checks on both ends make a second unlink harmless: a node with null links that is
    // neither first nor last changes nothing.
    if (node->prev) {
        node->prev->next = node->next;
    } else if (m_first == node) {
        m_first = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else if (m_last == node) {
        m_last = node->prev;
    }
    node->next = node->prev = nullptr;
}

void CUUIWinThread::releaseNode(CPegMessage* node)
{
    if (CUUIWinThread* thread = findInstance()) thread->unlink(node);
    delete node;
}

void CUUIWinThread::pushPegMessage(const PegMessage& message)
{
    if (!m_adapter) return;
    auto* node = new CPegMessage;
    node->valid = true;
    node->message = message;
    // List and queue are filled in the same order, so m_last is the newest message still waiting.
    append(node);
    sendOrFail(new evUUIPegMessage(node));
}

void CUUIWinThread::foldPegMessage(const PegMessage& message)
{
    for (CPegMessage* node = m_last; node; node = node->prev) {
        // The newest valid message of the same kind decides alone. With messages of one kind
        // pending for thing A and then thing B, a new one for A meets B's first and is pushed, so
        // it never overtakes B's.
        if (!node->valid || !PegMessageQueue::SameKind(node->message, message)) continue;
        if (PegMessageQueue::FoldsInto(node->message, message)) {
            node->message = message;
            return;
        }
        break;
    }
    pushPegMessage(message);
}

void CUUIWinThread::purgePegMessages(PegThing* thing)
{
    for (CPegMessage* node = m_first; node; node = node->next) {
        // The node is only marked, since its queued event still points to it; the loop frees it
        // when that event's turn comes.
        if (node->message.pTarget == thing) node->valid = false;
    }
}

void CUUIWinThread::waitForEvents()
{
    if (m_adapter) {
        m_adapter->flushDrawing();
        m_adapter->waitForEvents(getEventQueue());
    } else {
        getEventQueue().pend();
    }
}

void CUUIWinThread::runEventLoop(PegMessage* out)
{
    // The host's first pop comes through here from inside its run, so the thread lets go of the
    // start token once the presentation loop asks for messages.
    m_startToken = nullptr;
    if (!out) {
        // Only the main loop resets these flags. Nested loops share them, so an end seen at one
        // level stops the others too.
        m_running = true;
        m_endSeen = false;
    }
    bool taken = false;
    while (m_running) {
        if (OXF::OMTimerManager* timers = OXF::OMTimerManager::busyCounter()) timers->enterBusy();
        bool applicationWork = false;
        for (;;) {
            OXF::IOxfEvent* event = getEventQueue().get();
            if (!event) break;
            if (!event->isFrameworkEvent()) applicationWork = true;
            // The first end event is queued again and the second stops the loop. With end, A, B
            // waiting, the queue becomes A, B, end, so A and B are still served.
            if (event->getId() == OXF::OMEndThreadEventId) {
                if (m_endSeen) {
                    m_running = false;
                    break;
                }
                // Once more, behind everything queued so far.
                m_endSeen = true;
                endThread();
                continue;
            }
            if (event->isTypeOf(evUUIPegMessage::eventId)) {
                auto* pegEvent = static_cast<evUUIPegMessage*>(event);
                if (CPegMessage* node = pegEvent->node) {
                    // The main loop passes no buffer, so a message that reaches it is freed
                    // undelivered, just like a purged one.
                    if (out && node->valid) {
                        *out = node->message;
                        taken = true;
                    }
                    // The event must let go of the node before it is freed, or it would keep a
                    // dangling pointer into the dispatch.
                    pegEvent->node = nullptr;
                    releaseNode(node);
                }
            }
            // Read beforehand, because the event may be gone after dispatch.
            OXF::IOxfReactive* destination = event->getDestination();
            if (dispatch(event) == OXF::IOxfReactive::instanceReachTerminate && destination) destination->terminate();
            // One message per call; later ones stay queued for the next pop.
            if (taken) break;
        }
        if (OXF::OMTimerManager* timers = OXF::OMTimerManager::busyCounter()) timers->leaveBusy();
        if (applicationWork) {
            if (OXF::OMIdleHook hook = OXF::getIdleHook()) hook();
        }
        if (taken) return;
        if (!m_running) break;
        // A nested loop waits here even with a host window, because that host's run is already on
        // the stack below it.
        if (out || !m_adapter) {
            waitForEvents();
            continue;
        }
        // The main loop with a host window: its presentation loop serves the thread from now on.
        m_adapter->run(m_startToken);
        // Cleared under the lock before the delete, as in the destructor. The loop then goes on
        // without a host and can take another start event.
        IUUIWinMsgAdapter* adapter = m_adapter;
        setAdapter(nullptr);
        delete adapter;
        // A host that could not open its window never popped: the step ends here.
        m_startToken = nullptr;
    }
    // Each nested caller gets the exit message once the thread ends, so its pop still returns a
    // message.
    if (out) *out = exitMessage();
}

void CUUIWinThread::takeStartWinLoop()
{
    auto* start = static_cast<evUUIStartWinLoop*>(getCurrentEvent());
    QEL_ASSERT(m_adapter == nullptr);
    setAdapter(start->adapter);
    // The adapter now belongs to the thread, so the event gives up its pointer.
    start->adapter = nullptr;
    m_startToken = start->token;
    start->token = nullptr;
}

void CUUIWinThread::takePrepareTerminateWinLoop()
{
    if (m_adapter) m_adapter->prepareTerminate(OXF::takenEvent<evUUIPrepareTerminateWinLoop>(*this).token);
}

void CUUIWinThread::terminateWinLoopNow()
{
    // The exit message queues like any other, so what was queued before it is served first.
    if (m_adapter) pushPegMessage(exitMessage());
}

void CUUIWinThread::runTakenWork()
{
    OXF::takenEvent<evUUIRun>(*this).work();
}

}  // namespace UUII
