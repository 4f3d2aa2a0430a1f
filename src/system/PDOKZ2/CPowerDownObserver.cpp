#include "system/PDOKZ2/CPowerDownObserver.h"

#include <algorithm>

#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CConfigurationItem.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IReservedPoints.h"
#include "system/PDOI/IPowerDownCB.h"
#include "system/PDOKZ2/TraceChannel.h"

namespace PDOKZ2 {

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

using PowerDownObserverLeaf = OXF::OMLeafStateOf<CPowerDownObserver>;

class CPowerDownObserver_ROOT final : public OXF::OMComponentStateOf<CPowerDownObserver> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CPowerDownObserver_Idle final : public OXF::OMOrStateOf<CPowerDownObserver> {
    using OMOrStateOf::OMOrStateOf;
};
class CPowerDownObserver_Start final : public PowerDownObserverLeaf { using PowerDownObserverLeaf::PowerDownObserverLeaf; };
class CPowerDownObserver_Working final : public PowerDownObserverLeaf { using PowerDownObserverLeaf::PowerDownObserverLeaf; };
class CPowerDownObserver_Powerdown final : public PowerDownObserverLeaf { using PowerDownObserverLeaf::PowerDownObserverLeaf; };
class CPowerDownObserver_Deinitialized final : public PowerDownObserverLeaf { using PowerDownObserverLeaf::PowerDownObserverLeaf; };

CPowerDownObserver::CPowerDownObserver(OXF::OMThread* thread) : OMReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
    auto* root = new CPowerDownObserver_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* idle = new CPowerDownObserver_Idle(*this, Idle, root);
    m_states[Idle] = idle;
    m_states[Start] = new CPowerDownObserver_Start(*this, Start, idle, root);
    m_states[Working] = new CPowerDownObserver_Working(*this, Working, idle, root);
    m_states[Powerdown] = new CPowerDownObserver_Powerdown(*this, Powerdown, root, root);
    m_states[Deinitialized] = new CPowerDownObserver_Deinitialized(*this, Deinitialized, root, root);
    setRootState(root);
    m_input = lookUpInput();
}

// The input forgets the callback, so that no edge reaches the observer once it is gone; an
// edge's event still queued leaves the queue while it is whole (it is a member).
CPowerDownObserver::~CPowerDownObserver()
{
    QEL_ASSERT(!m_started || m_states[Deinitialized]->isIn());
    if (m_callbackInstalled) m_input->removeInterruptCB(this);
    cancelEvents();
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

void CPowerDownObserver::initialize(SYMI::CConfirmationTokenPtr token)
{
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
    if (m_edgeQueued.exchange(true)) return;
    const bool sent = send(&m_powerDownEvent);
    QEL_ASSERT(sent);
}

bool CPowerDownObserver::isIn(State state) const
{
    return m_states[state]->isIn();
}

void CPowerDownObserver::entryAction(int state)
{
    if (state == Powerdown) powerDown();
}

int CPowerDownObserver::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[Idle]->enterDefault();
    case Idle: return m_states[Start]->enterDefault();
    default: return 0;
    }
}

int CPowerDownObserver::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto none = [] {};
    switch (state) {
    case Idle:
        if (isEvent(evPDORegister::eventId)) {
            addCallback(static_cast<const evPDORegister*>(event)->callback);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(evPDOUnregister::eventId)) {
            removeCallback(static_cast<const evPDOUnregister*>(event)->callback);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(evPDODeInit::eventId)) {
            const SYMI::CConfirmationTokenPtr token = static_cast<const evPDODeInit*>(event)->token;
            return transition(Idle, [&] { deinitializeInput(token); }, Deinitialized);
        }
        return 0;
    case Start:
        if (isEvent(evPDOStart::eventId)) return transition(Start, none, Working);
        return 0;
    case Working:
        if (isEvent(evPDOPowerDown::eventId)) return transition(Idle, none, Powerdown);
        return 0;
    case Powerdown:
        if (isEvent(evPDODeInit::eventId)) {
            const SYMI::CConfirmationTokenPtr token = static_cast<const evPDODeInit*>(event)->token;
            return transition(Powerdown, [&] { deinitializeInput(token); }, Deinitialized);
        }
        return 0;
    default: return 0;
    }
}

// Every edge taken frees the embedded event for the next one.
int CPowerDownObserver::rootTakeEvent()
{
    if (getCurrentEvent() == &m_powerDownEvent) m_edgeQueued.store(false);
    return OMReactive::rootTakeEvent();
}

bool CPowerDownObserver::isEvent(std::int16_t id) const
{
    return getCurrentEvent()->isTypeOf(id);
}

template <class Action>
int CPowerDownObserver::transition(State from, Action action, State to)
{
    m_states[from]->exitState();
    action();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

void CPowerDownObserver::addCallback(PDOI::IPowerDownCB* callback)
{
    m_callbacks.push_back(callback);
    sortCallbacks();
}

void CPowerDownObserver::removeCallback(PDOI::IPowerDownCB* callback)
{
    auto it = std::find(m_callbacks.begin(), m_callbacks.end(), callback);
    if (it != m_callbacks.end()) m_callbacks.erase(it);
    sortCallbacks();
}

void CPowerDownObserver::sortCallbacks()
{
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
    getThread()->setPriority(std::min(highest + 1, highestInTable));
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points != nullptr && points->existsIOPoint(watchDogName)) {
        if (IOPI::IWatchDog* watchDog = IOPI::IWatchDog::fromIOPoint(points->getIOPoint(watchDogName))) {
            watchDog->onPowerDown();
        }
    }
}

void CPowerDownObserver::deinitializeInput(SYMI::CConfirmationTokenPtr token)
{
    if (!m_input->disable()) token->fail();
}

}  // namespace PDOKZ2
