#include "ui/UICI/IUIReactive.h"

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "ui/UICI/TraceChannel.h"

namespace UICI {

struct IUIReactive::CStates {
    explicit CStates(IUIReactive& owner)
        : root(owner, kRoot), top(owner, kTop, &root), uninitialized(owner, kUninitialized, &top, &root),
          initializing(owner, kInitializing, &top, &root), ready(owner, kReady, &top),
          initialized(owner, kInitialized, &ready, &root), started(owner, kStarted, &ready, &root),
          uninitializing(owner, kUninitializing, &top, &root)
    {
    }
    OXF::OMState* get(int state)
    {
        OXF::OMState* states[kStateCount] = {&root,  &top,         &uninitialized, &initializing,
                                             &ready, &initialized, &started,       &uninitializing};
        return states[state];
    }
    OXF::OMComponentStateOf<IUIReactive> root;
    OXF::OMOrStateOf<IUIReactive> top;
    OXF::OMLeafStateOf<IUIReactive> uninitialized;
    OXF::OMLeafStateOf<IUIReactive> initializing;
    OXF::OMOrStateOf<IUIReactive> ready;
    OXF::OMLeafStateOf<IUIReactive> initialized;
    OXF::OMLeafStateOf<IUIReactive> started;
    OXF::OMLeafStateOf<IUIReactive> uninitializing;
};

IUIReactive::IUIReactive(OXF::OMThread* thread) : CUIReactiveObject(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

IUIReactive::~IUIReactive()
{
    cancelEvents();
}

bool IUIReactive::create()
{
    return true;
}

void IUIReactive::request(EUIRequest request, CUIConfirmationTokenPtr token)
{
    m_pendingRequest = request;
    CUIConfirmationTokenPtr own(new CUIConfirmationToken(std::move(token), request == kInitializeRequest ? &m_initializeCB : &m_deinitializeCB));
    if (request == kInitializeRequest) {
        queue(new evUICIInitialize(std::move(own)));
    } else {
        queue(new evUICIDeInitialize(std::move(own)));
    }
}

void IUIReactive::initialize(CUIConfirmationTokenPtr token)
{
    request(kInitializeRequest, std::move(token));
}

void IUIReactive::deinitialize(CUIConfirmationTokenPtr token)
{
    request(kDeinitializeRequest, std::move(token));
}

bool IUIReactive::startOnThread(OXF::OMThread* thread)
{
    setThread(thread, false);
    if (!startBehavior()) return false;
    return getChildren()->startOnThread(thread);
}

void IUIReactive::start()
{
    queue(new evUICIStart);
}

void IUIReactive::terminateThing()
{
    queue(new evUICITerminate);
}

void IUIReactive::confirm(EUIRequest request, bool done)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default,
              done ? "IUIReactive::onUIConfirmDone" : "IUIReactive::onUIConfirmFailed");
    onRequestConfirmed(request, done);
    if (done) {
        queue(new evUICIConfirmDone(request));
    } else {
        queue(new evUICIConfirmFailed(request));
    }
    m_pendingRequest = kNoRequest;
}

void IUIReactive::onUIConfirmDone()
{
    confirm(static_cast<EUIRequest>(m_pendingRequest.load()), true);
}

void IUIReactive::onUIConfirmFailed()
{
    confirm(static_cast<EUIRequest>(m_pendingRequest.load()), false);
}

void IUIReactive::onRequestConfirmed(EUIRequest, bool) {}

void IUIReactive::onStart()
{
    getChildren()->start();
}

void IUIReactive::onTerminate()
{
    getChildren()->terminate();
}

void IUIReactive::queue(OXF::IOxfEvent* event)
{
    const bool queued = OMReactive::send(event);
    QEL_ASSERT(queued);
}

bool IUIReactive::isIn(EState state) const
{
    return m_states->get(state)->isIn();
}

int IUIReactive::transition(EState from, EState to)
{
    m_states->get(from)->exitState();
    m_states->get(to)->enterDefault();
    return eventConsumed;
}

int IUIReactive::defaultTransition(int state)
{
    switch (state) {
    case kRoot: return m_states->top.enterDefault();
    case kTop: return m_states->uninitialized.enterDefault();
    case kReady: return m_states->initialized.enterDefault();
    default: return eventConsumed;
    }
}

namespace {

// The request a confirmation event answers, or none for another event.
EUIRequest confirmation(const OXF::IOxfEvent& event, bool& done)
{
    if (event.isTypeOf(evUICIConfirmDone::eventId)) {
        done = true;
        return static_cast<const evUICIConfirmDone&>(event).request;
    }
    if (event.isTypeOf(evUICIConfirmFailed::eventId)) {
        done = false;
        return static_cast<const evUICIConfirmFailed&>(event).request;
    }
    return kNoRequest;
}

}  // namespace

int IUIReactive::takeEventIn(int state)
{
    OXF::IOxfEvent* event = getCurrentEvent();
    bool done = false;
    const EUIRequest confirmed = confirmation(*event, done);
    switch (state) {
    case kUninitialized:
        if (event->isTypeOf(evUICIInitialize::eventId)) {
            CUIConfirmationTokenPtr token = static_cast<evUICIInitialize*>(event)->token;
            m_states->uninitialized.exitState();
            onInitialize(std::move(token));
            m_states->initializing.enterDefault();
            return eventConsumed;
        }
        if (event->isTypeOf(evUICITerminate::eventId)) {
            m_states->uninitialized.exitState();
            onTerminate();
            setShouldTerminate();
            return eventConsumed;
        }
        break;
    case kInitializing:
        if (confirmed == kInitializeRequest) return transition(kInitializing, done ? kReady : kUninitialized);
        break;
    case kReady:
        if (event->isTypeOf(evUICIDeInitialize::eventId)) {
            CUIConfirmationTokenPtr token = static_cast<evUICIDeInitialize*>(event)->token;
            m_states->ready.exitState();
            onDeinitialize(std::move(token));
            m_states->uninitializing.enterDefault();
            return eventConsumed;
        }
        break;
    case kInitialized:
        if (event->isTypeOf(evUICIStart::eventId)) {
            m_states->initialized.exitState();
            onStart();
            m_states->started.enterDefault();
            return eventConsumed;
        }
        break;
    case kUninitializing:
        // A failed deinitialisation ends there too: nothing is left to undo.
        if (confirmed == kDeinitializeRequest) return transition(kUninitializing, kUninitialized);
        break;
    default: break;
    }
    return 0;
}

IUIReactiveAndMsgHandler::IUIReactiveAndMsgHandler(OXF::OMThread* thread) : IUIReactive(thread) {}

IUIReactiveAndMsgHandler::~IUIReactiveAndMsgHandler()
{
    unsubscribeOnDestruction();
}

bool IUIReactiveAndMsgHandler::connect()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    if (manager == nullptr || manager->getMsgBus() == nullptr) return false;
    return IUIReactive::connect();
}

void IUIReactiveAndMsgHandler::dispatchMsg(const MSBI::IMsg& message)
{
    queue(new evUICIDispatchMsg(message));
}

void IUIReactiveAndMsgHandler::onRequestConfirmed(EUIRequest request, bool done)
{
    if (request == kInitializeRequest && done) {
        MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
        if (manager != nullptr && manager->getMsgBus() != nullptr) subscribe(1);
    } else if (request == kDeinitializeRequest) {
        unsubscribe();
    }
}

int IUIReactiveAndMsgHandler::takeEventIn(int state)
{
    if (state == kReady && getCurrentEvent()->isTypeOf(evUICIDispatchMsg::eventId)) {
        // The event's reference goes with the event, also when the message arrives elsewhere.
        static_cast<evUICIDispatchMsg*>(getCurrentEvent())->message->accept(*this);
        return eventConsumed;
    }
    return IUIReactive::takeEventIn(state);
}

}  // namespace UICI
