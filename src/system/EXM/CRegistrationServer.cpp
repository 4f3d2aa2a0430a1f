#include "system/EXM/CRegistrationServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "framework/OSSI/CMemoryHolders.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMStateOf.h"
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
    static constexpr auto limit = std::chrono::seconds(5);

    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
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
    if (waiter) waiter->release();
}

using RegistrationServerLeaf = OXF::OMLeafStateOf<CRegistrationServer>;

class CRegistrationServer_ROOT final : public OXF::OMComponentStateOf<CRegistrationServer> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CRegistrationServer_Working final : public OXF::OMOrStateOf<CRegistrationServer> {
    using OMOrStateOf::OMOrStateOf;
};
class CRegistrationServer_noDrainTrace final : public RegistrationServerLeaf { using RegistrationServerLeaf::RegistrationServerLeaf; };
class CRegistrationServer_drainingTrace final : public RegistrationServerLeaf { using RegistrationServerLeaf::RegistrationServerLeaf; };

CRegistrationServer::CRegistrationServer(OXF::OMThread* thread) : OMReactive(thread)
{
    auto* root = new CRegistrationServer_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* working = new CRegistrationServer_Working(*this, Working, root);
    m_states[Working] = working;
    m_states[noDrainTrace] = new CRegistrationServer_noDrainTrace(*this, noDrainTrace, working, root);
    m_states[drainingTrace] = new CRegistrationServer_drainingTrace(*this, drainingTrace, working, root);
    m_states[state_2] = new OXF::OMFinalState(this, root, root, "ROOT.state_2");
    setRootState(root);
}

CRegistrationServer::~CRegistrationServer()
{
    cancelTimeout(m_drainTimeout);
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

bool CRegistrationServer::registerHandler(EXMI::IExceptionHandler* handler)
{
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
    auto waiter = std::make_shared<CReleaseWaiter>();
    auto* event = new evEXMUnregister(handler, waiter);
    if (!send(event)) {
        delete event;
        return;
    }
    if (!waiter->wait()) {
        QEL_TRACE(EXM::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "EXM::CRegistrationServer did not confirm the release of a handler");
    }
}

bool CRegistrationServer::isIn(State state) const
{
    return m_states[state]->isIn();
}

bool CRegistrationServer::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_drainTimeout) return false;
    m_drainTimeout = nullptr;
    return true;
}

void CRegistrationServer::entryAction(int state)
{
    if (state != drainingTrace) return;
    if (TCSI::ITraceController* controller = TCSI::getTraceController()) controller->drain();
    m_drainTimeout = scheduleTimeout(drainPauseMs, nullptr);
}

void CRegistrationServer::exitAction(int state)
{
    if (state == drainingTrace) cancelTimeout(m_drainTimeout);
}

int CRegistrationServer::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[Working]->enterDefault();
    case Working: return m_states[noDrainTrace]->enterDefault();
    default: return 0;
    }
}

int CRegistrationServer::takeEventIn(int state)
{
    constexpr int consumed = OXF::IOxfReactive::eventConsumed;
    const OXF::IOxfEvent* event = getCurrentEvent();
    switch (state) {
    case Working:
        if (isEvent(evEXMRegister::eventId)) {
            addHandler(static_cast<const evEXMRegister*>(event)->handler);
            return consumed;
        }
        if (isEvent(evEXMUnregister::eventId)) {
            const auto* unregister = static_cast<const evEXMUnregister*>(event);
            QEL_ASSERT(unregister->handler != nullptr);
            removeHandler(unregister->handler);
            return consumed;
        }
        if (isEvent(evEXMPropagate::eventId)) {
            propagateToHandlers(*static_cast<const evEXMPropagate*>(event)->exception);
            return consumed;
        }
        if (isEvent(evEXMLowMemory::eventId)) {
            raiseMemoryException(static_cast<const evEXMLowMemory*>(event)->outOfMemory);
            return consumed;
        }
        if (isEvent(evEXMTerminate::eventId)) {
            m_states[Working]->exitState();
            m_states[state_2]->enterDefault();
            return consumed;
        }
        return 0;
    case noDrainTrace:
        if (isEvent(evEXMDrainTrace::eventId)) {
            m_states[noDrainTrace]->exitState();
            m_states[drainingTrace]->enterDefault();
            return consumed;
        }
        return 0;
    case drainingTrace:
        if (event->isTypeOf(OXF::OMTimeoutEventId) && m_drainTimeout != nullptr && event == m_drainTimeout) {
            m_states[drainingTrace]->exitState();
            m_states[noDrainTrace]->enterDefault();
            return consumed;
        }
        return 0;
    default: return 0;
    }
}

bool CRegistrationServer::isEvent(std::int16_t id) const
{
    return getCurrentEvent()->isTypeOf(id);
}


void CRegistrationServer::addHandler(EXMI::IExceptionHandler* handler)
{
    QEL_ASSERT(handler != nullptr);
    if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end()) m_handlers.push_back(handler);
}

void CRegistrationServer::removeHandler(EXMI::IExceptionHandler* handler)
{
    auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it != m_handlers.end()) m_handlers.erase(it);
}

// The event gives its count of the exception back when it is deleted after this.
void CRegistrationServer::propagateToHandlers(EXMI::IException& exception)
{
    for (EXMI::IExceptionHandler* handler : m_handlers) handler->notifyException(exception);
    const std::int32_t severity = exception.getSeverity();
    if (isMsgBusAvailable() &&
        (severity == EXMI::Error || severity == EXMI::Fatal || exception.getId() == EXMI::Kind::LowMemory)) {
        postOnBus(exception);
    }
}

// For the display: an exception message with type = severity and code = kind code.
void CRegistrationServer::postOnBus(const EXMI::IException& exception)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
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
    const std::string holders = OSSI::CMemoryHolders::describe(kNamedHolderBytes);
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
        describeOutOfMemory();
        exm->throwException(new EXMI::CQEL_OutOfMemory);
    } else {
        exm->throwException(new EXMI::CQEL_LowMemory);
    }
}

}  // namespace EXM
