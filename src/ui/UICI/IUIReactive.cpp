/*
 * Turns life-cycle calls into queued events and runs the subclass's hooks when the statechart
 * takes them. An initialise or deinitialise request goes out as an event with its own token and
 * comes back, when that token completes, through confirm as a second event that moves the
 * statechart on. The bus handler sends messages through the same queue and ties its subscription
 * to those confirmations.
 */
#include "ui/UICI/IUIReactive.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICI/TraceChannel.h"

namespace UICI {

IUIReactive::IUIReactive(OXF::OMThread* thread) : IUIReactive(thread, CChart::table()) {}

IUIReactive::IUIReactive(OXF::OMThread* thread, const CTable& table) : OMTableReactive(thread)
{
    makeChart(table);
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
    // The callback ties the token to its request. If the statechart discards the event, the token
    // goes too and still confirms: a deinitialize in uninitialized queues a confirmation of
    // request 2, which no row there takes and which the guard of initializing, waiting for 1,
    // refuses.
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
    // The thread is set before the statechart starts, so its events are handled there. The
    // children follow only once it runs; a failed start leaves them unstarted.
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
    // The hook comes first, so the bus subscription is settled before the statechart can take the
    // confirmation.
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

int IUIReactive::transition(EState from, EState to)
{
    chart().state(from).exitState();
    chart().state(to).enterDefault();
    return eventConsumed;
}

namespace {

// The request a confirmation event answers, or none for another event.
EUIRequest confirmation(const OXF::IOxfEvent& event)
{
    // The id is tested before each cast; another event gives kNoRequest, which satisfies neither
    // guard below.
    if (event.isTypeOf(evUICIConfirmDone::eventId)) return static_cast<const evUICIConfirmDone&>(event).request;
    if (event.isTypeOf(evUICIConfirmFailed::eventId)) return static_cast<const evUICIConfirmFailed&>(event).request;
    return kNoRequest;
}

}  // namespace

bool IUIReactive::confirmsInitialize() const
{
    return confirmation(*getCurrentEvent()) == kInitializeRequest;
}

bool IUIReactive::confirmsDeinitialize() const
{
    return confirmation(*getCurrentEvent()) == kDeinitializeRequest;
}

void IUIReactive::initializeTaken()
{
    // Passes a copy: the event keeps its own reference, so an onInitialize that drops the token at
    // once does not confirm before it returns.
    onInitialize(OXF::takenEvent<evUICIInitialize>(*this).token);
}

void IUIReactive::deinitializeTaken()
{
    onDeinitialize(OXF::takenEvent<evUICIDeInitialize>(*this).token);
}

// The bus handler's messages are handled in ready, and dropped elsewhere with their event.
const CUIReactiveRows& IUIReactiveAndMsgHandler::chartRows()
{
    static const CUIReactiveRows rows(
        {
            // source trigger                     guard  actions                                                 target
            {kReady,  evUICIDispatchMsg::eventId, {},    rowAction(&IUIReactiveAndMsgHandler::dispatchTakenMsg), OXF::OMStay},
        },
        IUIReactive::CChart::transitions);
    return rows;
}

IUIReactiveAndMsgHandler::IUIReactiveAndMsgHandler(OXF::OMThread* thread)
    : IUIReactiveAndMsgHandler(thread, chartRows().table())
{
}

IUIReactiveAndMsgHandler::IUIReactiveAndMsgHandler(OXF::OMThread* thread, const CTable& table)
    : IUIReactive(thread, table)
{
}

IUIReactiveAndMsgHandler::~IUIReactiveAndMsgHandler()
{
    // Leaves the bus before the IUIReactive part, to which dispatchMsg queues, is destroyed.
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
    // Queued rather than handled here, so the message waits behind life-cycle events already
    // queued, and the state at its turn decides whether it is handled.
    queue(new evUICIDispatchMsg(message));
}

void IUIReactiveAndMsgHandler::onRequestConfirmed(EUIRequest request, bool done)
{
    // A failed initialisation returns the statechart to uninitialized, so it does not subscribe; a
    // deinitialisation ends there whether done or failed, so both unsubscribe.
    if (request == kInitializeRequest && done) {
        MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
        if (manager != nullptr && manager->getMsgBus() != nullptr) subscribe(1);
    } else if (request == kDeinitializeRequest) {
        unsubscribe();
    }
}

// The event's reference goes with the event, also when the message arrives elsewhere.
void IUIReactiveAndMsgHandler::dispatchTakenMsg()
{
    OXF::takenEvent<evUICIDispatchMsg>(*this).message->accept(*this);
}

}  // namespace UICI
