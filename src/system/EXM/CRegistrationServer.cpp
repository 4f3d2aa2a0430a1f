/*
 * Keeps the list of exception handlers and notifies them on one thread. The public calls may come
 * from other threads and only queue events; the statechart takes these one by one and runs the
 * matching action, so the list needs no lock. An exception passes from propagate through its event
 * to the handlers and then, if severe enough, to the bus. Memory reports are turned into
 * exceptions here and go back through the manager, and trace drains are spaced by a pause state.
 */
#include "system/EXM/CRegistrationServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "framework/OSSI/CMemoryHolders.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"
#include "messaging/MSBI/CMsgException.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "system/EXM/EXMEvents.h"
#include "system/EXM/TraceChannel.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExceptionHandler.h"
#include "system/EXMI/IExmMGR.h"

namespace EXM {

// Released when the deregistration event that carries it ends.
class CReleaseWaiter {
public:
    // Bounds the wait, so a stuck server cannot block the releasing thread for ever.
    static constexpr auto limit = std::chrono::seconds(5);

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        // Notified after the mutex is free, so the woken thread can take it at once.
        m_changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers a release that came before the wait as well as spurious wake-ups;
        // false means that the limit passed.
        return m_changed.wait_for(lock, limit, [this] { return m_released; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

QEL_DEFINE_POOL(evEXMPropagate, 64);
QEL_DEFINE_POOL(evEXMRegister, 32);
QEL_DEFINE_POOL(evEXMUnregister, 32);
QEL_DEFINE_POOL(evEXMTerminate, 8);
QEL_DEFINE_POOL(evEXMLowMemory, 8);
QEL_DEFINE_POOL(evEXMDrainTrace, 64);

evEXMPropagate::evEXMPropagate(EXMI::IException* exception) : exception(exception)
{
    // The raiser gives its own count back as soon as the event is queued, so the event must hold
    // one until it is deleted.
    exception->addRef();
}

evEXMPropagate::~evEXMPropagate()
{
    exception->release();
}

evEXMUnregister::evEXMUnregister(EXMI::IExceptionHandler* handler, std::shared_ptr<CReleaseWaiter> waiter)
    : handler(handler), waiter(std::move(waiter))
{
}

evEXMUnregister::~evEXMUnregister()
{
    // Done in the destructor, so the waiting thread is freed whether the event was taken or
    // discarded. An ordinary deregistration has no waiter.
    if (waiter) waiter->release();
}

// The statechart as its rows; "ROOT.state_2" is the final state, in which nothing is taken.
struct CRegistrationServer::CChart : OXF::OMChartOf<CRegistrationServer, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Working,       ROOT},
        {noDrainTrace,  Working},
        {drainingTrace, Working},
        {state_2,       ROOT},
    };
    // The exit action also runs when the terminate event leaves Working, so no pause timer
    // outlives the state.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state       entry               exit
        {drainingTrace, &S::drainAndPause,  &S::cancelPause},
    };
    // The rows of Working hold in both of its substates and do not disturb the pause. A drain
    // request has a row only in noDrainTrace, so requests during the pause cause no second drain:
    // with a 500 ms pause, requests at 0, 100 and 600 ms drain at 0 and 600.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source      trigger                    guard  actions                         target
        {Working,       evEXMRegister::eventId,    {},    &S::addTakenHandler,            OXF::OMStay},
        {Working,       evEXMUnregister::eventId,  {},    &S::removeTakenHandler,         OXF::OMStay},
        {Working,       evEXMPropagate::eventId,   {},    &S::propagateTaken,             OXF::OMStay},
        {Working,       evEXMLowMemory::eventId,   {},    &S::raiseTakenMemoryException,  OXF::OMStay},
        {Working,       evEXMTerminate::eventId,   {},    {},                             state_2},
        {noDrainTrace,  evEXMDrainTrace::eventId,  {},    {},                             drainingTrace},
        {drainingTrace, &S::m_drainTimeout,        {},    {},                             noDrainTrace},
    };
};

CRegistrationServer::CRegistrationServer(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
}

CRegistrationServer::~CRegistrationServer()
{
    // A timeout still pending would otherwise fire for a deleted server.
    cancelTimeout(m_drainTimeout);
}

bool CRegistrationServer::registerHandler(EXMI::IExceptionHandler* handler)
{
    // The list changes only when the event is taken, in the order of sending.
    sendOrFail(new evEXMRegister(handler));
    return true;
}

bool CRegistrationServer::unregisterHandler(EXMI::IExceptionHandler* handler)
{
    sendOrFail(new evEXMUnregister(handler));
    return true;
}

void CRegistrationServer::propagate(EXMI::IException* exception)
{
    sendOrFail(new evEXMPropagate(exception));
}

bool CRegistrationServer::reportLowMemory(bool outOfMemory)
{
    sendOrFail(new evEXMLowMemory(outOfMemory));
    return true;
}

void CRegistrationServer::drainTrace()
{
    sendOrFail(new evEXMDrainTrace);
}

bool CRegistrationServer::stop()
{
    sendOrFail(new evEXMTerminate);
    return true;
}

// On its own thread the server is not walking its list, so the handler goes at once. From
// another thread the caller waits until the server has taken a deregistration queued behind
// everything sent before (or has dropped it: then it handles nothing any more).
void CRegistrationServer::releaseHandler(EXMI::IExceptionHandler* handler)
{
    if (handler == nullptr) return;
    if (isOnOwnThread()) {
        removeHandler(handler);
        return;
    }
    // Shared by this thread and the event, since either may finish first: after a timed-out wait
    // the event can still release it.
    auto waiter = std::make_shared<CReleaseWaiter>();
    auto* event = new evEXMUnregister(handler, waiter);
    if (!send(event)) {
        // A refused event still belongs to this caller.
        delete event;
        return;
    }
    if (!waiter->wait()) {
        QEL_TRACE(EXM::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "EXM::CRegistrationServer did not confirm the release of a handler");
    }
}

bool CRegistrationServer::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_drainTimeout) return false;
    // Forgets the destroyed timeout, so that a later cancel does not use a dangling pointer.
    m_drainTimeout = nullptr;
    return true;
}

void CRegistrationServer::drainAndPause()
{
    if (TCSI::ITraceController* controller = TCSI::getTraceController()) controller->drain();
    // Started after the drain, so a slow drain does not shorten the pause. Its expiry is the
    // trigger that leads back to noDrainTrace.
    m_drainTimeout = scheduleTimeout(drainPauseMs, nullptr);
}

void CRegistrationServer::cancelPause()
{
    cancelTimeout(m_drainTimeout);
}

void CRegistrationServer::addTakenHandler()
{
    addHandler(OXF::takenEvent<evEXMRegister>(*this).handler);
}

void CRegistrationServer::removeTakenHandler()
{
    const evEXMUnregister& unregister = OXF::takenEvent<evEXMUnregister>(*this);
    // Unlike releaseHandler, unregisterHandler does not filter out null, so it is caught here.
    QEL_ASSERT(unregister.handler != nullptr);
    removeHandler(unregister.handler);
}

void CRegistrationServer::propagateTaken()
{
    propagateToHandlers(*OXF::takenEvent<evEXMPropagate>(*this).exception);
}

void CRegistrationServer::raiseTakenMemoryException()
{
    raiseMemoryException(OXF::takenEvent<evEXMLowMemory>(*this).outOfMemory);
}

void CRegistrationServer::addHandler(EXMI::IExceptionHandler* handler)
{
    QEL_ASSERT(handler != nullptr);
    // A handler registered twice is entered once and thus notified once per exception; handlers
    // are called in the order of registration.
    if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end()) m_handlers.push_back(handler);
}

void CRegistrationServer::removeHandler(EXMI::IExceptionHandler* handler)
{
    auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    // A handler that is not in the list is ignored, so removing it twice does nothing.
    if (it != m_handlers.end()) m_handlers.erase(it);
}

// The event gives its count of the exception back when it is deleted after this.
void CRegistrationServer::propagateToHandlers(EXMI::IException& exception)
{
    for (EXMI::IExceptionHandler* handler : m_handlers) handler->notifyException(exception);
    const std::int32_t severity = exception.getSeverity();
    // Handlers get every severity, the bus only errors and fatal errors; low memory is let through
    // by its kind, whatever its severity.
    if (isMsgBusAvailable() &&
        (severity == EXMI::Error || severity == EXMI::Fatal || exception.getId() == EXMI::Kind::LowMemory)) {
        postOnBus(exception);
    }
}

// For the display: an exception message with type = severity and code = kind code.
void CRegistrationServer::postOnBus(const EXMI::IException& exception)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    // The manager may be there without a bus, so both are tested before a message is created.
    MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr;
    if (bus != nullptr) bus->send(new MSBI::CMsgException(exception.getSeverity(), exception.getId(), exception.getText()));
}

// What took the memory, and that nothing but a restart is needed: the budget is the program's
// own, the data it keeps is not touched by running out of it.
void CRegistrationServer::describeOutOfMemory()
{
    std::uint32_t limit = 0;
    std::uint32_t used = 0;
    OSSI::IOSServiceMGR::getInstance().getHeapUsage(limit, used);
    // An empty answer means that no single holder is worth naming, which the trace line then says.
    const std::string holders = OSSI::CMemoryHolders::describe(kNamedHolderBytes);
    // Shifting by 10 turns bytes into kB: 49,152,000 becomes 48,000.
    QEL_TRACE(EXM::traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default, "Out of memory: ", used >> 10,
              " kB of the ", limit >> 10, " kB budget in use, ",
              holders.empty() ? std::string("none of it by a single big holder") : "the most by " + holders,
              "; nothing stored is lost: restart qel, nothing else is needed");
}

void CRegistrationServer::raiseMemoryException(bool outOfMemory)
{
    EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance();
    if (exm == nullptr) return;
    if (outOfMemory) {
        // Traced before the exception is thrown, so the explanation precedes the exception's own
        // trace line.
        describeOutOfMemory();
        // The manager sends this back to the server as a new event, so the handlers are notified
        // after the current event is finished, not from inside it.
        exm->throwException(new EXMI::CQEL_OutOfMemory);
    } else {
        exm->throwException(new EXMI::CQEL_LowMemory);
    }
}

}  // namespace EXM
