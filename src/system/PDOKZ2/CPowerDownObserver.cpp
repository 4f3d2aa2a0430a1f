/*
 * Turns an edge of the power-down input into one ordered round of callback calls. The public
 * functions and the interrupt only send events; the statechart's actions do the work, and they
 * alone touch m_callbacks, which is why the list has no lock. The order of calls is initialize,
 * start, deinitialize, then destruction. Registrations are accepted from initialize on, but an
 * edge counts only after start.
 */
#include "system/PDOKZ2/CPowerDownObserver.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CConfigurationItem.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IReservedPoints.h"
#include "system/PDOI/IPowerDownCB.h"
#include "system/PDOKZ2/TraceChannel.h"

namespace PDOKZ2 {

// evPDOPowerDown has no pool here, because its single object is a member of the observer and is
// not allocated when an edge comes.
QEL_DEFINE_POOL(evPDODeInit, 8);
QEL_DEFINE_POOL(evPDORegister, 8);
QEL_DEFINE_POOL(evPDOUnregister, 8);
QEL_DEFINE_POOL(evPDOStart, 8);

namespace {

using TCSI::Category::Default;

IOPI::IDigitalInput* lookUpInput()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    IOPI::IDigitalInput* input = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint(CPowerDownObserver::inputName));
    QEL_ASSERT(input != nullptr);
    return input;
}

// The OS priority of a callback priority, as the thread-priority table gives it.
std::int32_t osPriorityOf(std::uint32_t priority)
{
    return THM::CConfigurationItem::toOSPriority(priority);
}

}  // namespace

// The statechart as its rows.
struct CPowerDownObserver::CChart : OXF::OMChartOf<CPowerDownObserver, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Idle,          ROOT},
        {Start,         Idle},
        {Working,       Idle},
        {Powerdown,     ROOT},
        {Deinitialized, ROOT},
    };
    // As an entry action the procedure runs to its end before the next event is taken. A
    // registration queued behind the edge then finds no row in Powerdown and has no effect.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state    entry           exit
        {Powerdown, &S::powerDown,  {}},
    };
    // Start and Working lie inside Idle, so Idle's rows serve both. The edge has a row in Working
    // only: in Start it is dropped, and in Powerdown it cannot run the procedure a second time.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source   trigger                   guard  actions                 target
        {Idle,      evPDORegister::eventId,   {},    &S::addCallback,        OXF::OMStay},
        {Idle,      evPDOUnregister::eventId, {},    &S::removeCallback,     OXF::OMStay},
        {Idle,      evPDODeInit::eventId,     {},    &S::deinitializeInput,  Deinitialized},
        {Start,     evPDOStart::eventId,      {},    {},                     Working},
        {Working,   evPDOPowerDown::eventId,  {},    {},                     Powerdown},
        {Powerdown, evPDODeInit::eventId,     {},    &S::deinitializeInput,  Deinitialized},
    };
};

CPowerDownObserver::CPowerDownObserver(OXF::OMThread* thread) : OMTableReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
    makeChart(CChart::table());
    m_input = lookUpInput();
}

// The input forgets the callback, so that no edge reaches the observer once it is gone; an
// edge's event still queued leaves the queue while it is whole (it is a member).
CPowerDownObserver::~CPowerDownObserver()
{
    QEL_ASSERT(!m_started || isIn(Deinitialized));
    // The callback is removed before the events are cancelled; in the other order an edge in
    // between could queue the member event again.
    if (m_callbackInstalled) m_input->removeInterruptCB(this);
    cancelEvents();
}

void CPowerDownObserver::initialize(SYMI::CConfirmationTokenPtr token)
{
    // The statechart starts before the callback is installed and the input enabled, so the first
    // edge meets a started chart. Later steps run even when an earlier one failed, and the results
    // are judged together at the end.
    m_started = startBehavior();
    const bool prepared = m_input->startup();
    m_callbackInstalled = m_input->setInterruptCB(this);
    m_input->enable();
    if (!m_started || !prepared || !m_callbackInstalled) token->fail();
}

void CPowerDownObserver::start()
{
    sendOrFail(new evPDOStart);
}

void CPowerDownObserver::deinitialize(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evPDODeInit(token));
}

bool CPowerDownObserver::registerPowerDown(PDOI::IPowerDownCB* callback)
{
    QEL_TRACE(PDOKZ2::traceChannel(), TCSI::Level::Info, Default,
              "registerPowerDown() with power down priority: ", callback->getPriority());
    sendOrFail(new evPDORegister(callback));
    return true;
}

bool CPowerDownObserver::unregisterPowerDown(PDOI::IPowerDownCB* callback)
{
    QEL_TRACE(PDOKZ2::traceChannel(), TCSI::Level::Info, Default, "unregisterPowerDown()");
    sendOrFail(new evPDOUnregister(callback));
    return true;
}

void CPowerDownObserver::onInterrupt()
{
    // exchange sets the flag and returns its old value in one step. If two edges come before the
    // event is taken, the first gets false and sends, the second gets true and returns, so the one
    // event object is never queued twice.
    if (m_edgeQueued.exchange(true)) return;
    const bool sent = send(&m_powerDownEvent);
    QEL_ASSERT(sent);
}

// Every edge taken frees the embedded event for the next one.
int CPowerDownObserver::rootTakeEvent()
{
    // Cleared before the event is dispatched, so an edge that comes during the handling is queued
    // again and not lost.
    if (getCurrentEvent() == &m_powerDownEvent) m_edgeQueued.store(false);
    return OMReactive::rootTakeEvent();
}

void CPowerDownObserver::addCallback()
{
    m_callbacks.push_back(OXF::takenEvent<evPDORegister>(*this).callback);
    sortCallbacks();
}

void CPowerDownObserver::removeCallback()
{
    auto it = std::find(m_callbacks.begin(), m_callbacks.end(), OXF::takenEvent<evPDOUnregister>(*this).callback);
    // Only the first match is erased: a callback registered twice stays in the list once. An
    // unknown callback changes nothing.
    if (it != m_callbacks.end()) m_callbacks.erase(it);
    sortCallbacks();
}

void CPowerDownObserver::sortCallbacks()
{
    // Calls getPriority on the listed callbacks, so a callback must exist for as long as it is
    // registered. std::sort is not stable, so callbacks of equal priority may be called in any
    // order among themselves.
    std::sort(m_callbacks.begin(), m_callbacks.end(),
              [](PDOI::IPowerDownCB* a, PDOI::IPowerDownCB* b) { return a->getPriority() < b->getPriority(); });
}

// Each callback's thread gets its priority's OS priority before the call; the observer's own
// thread ends one step above the highest of them (never above the table's highest).
void CPowerDownObserver::powerDown()
{
    QEL_TRACE(PDOKZ2::traceChannel(), TCSI::Level::Error, Default, "Power Down detected");
    const std::int32_t highestInTable = osPriorityOf(0);
    std::int32_t highest = 0;
    for (PDOI::IPowerDownCB* callback : m_callbacks) {
        const std::int32_t osPriority = osPriorityOf(callback->getPriority());
        highest = std::max(highest, osPriority);
        if (OXF::OMThread* thread = callback->getThread()) thread->setPriority(osPriority);
        callback->onPowerDown();
    }
    // With callbacks at OS priorities 20 and 25 and a table maximum of 30, the thread gets min(26,
    // 30) = 26. A callback of priority 0 makes highest 30, and min(31, 30) keeps the thread at 30.
    getThread()->setPriority(std::min(highest + 1, highestInTable));
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // The watchdog point is optional, so its existence is asked before it is fetched, and a
    // missing manager just skips this step.
    if (points != nullptr && points->existsIOPoint(watchDogName)) {
        if (IOPI::IWatchDog* watchDog = IOPI::IWatchDog::fromIOPoint(points->getIOPoint(watchDogName))) {
            watchDog->onPowerDown();
        }
    }
}

void CPowerDownObserver::deinitializeInput()
{
    // The local copy holds the token until disable has returned, so a failure can still be marked
    // on it before it is released.
    const SYMI::CConfirmationTokenPtr token = OXF::takenEvent<evPDODeInit>(*this).token;
    if (!m_input->disable()) token->fail();
}

}  // namespace PDOKZ2
