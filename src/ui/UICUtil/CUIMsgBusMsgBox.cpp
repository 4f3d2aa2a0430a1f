/*
 * Shows message boxes for two request sources and routes the answers back. A typed request is
 * recorded in m_requests, given one of the limited places or set aside, and later run modally by
 * showBox, which answers, drops the record and lets the next waiting request in. Bus requests take
 * a shorter path with their own list and no limit. Closing and deinitialising mark requests closed
 * and end the open boxes from inside the nested modal loops, so the code that started a box
 * rechecks the shared state when the box returns. A held deinitialisation token is released once
 * both kinds of box have returned.
 */
#include "ui/UICUtil/CUIMsgBusMsgBox.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "framework/OXF/OMReactive.h"
#include "framework/TCSI/Assertion.h"
#include "ui/UICI/IUIReactiveChart.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICUtil/RunInOwnHandler.h"
#include "ui/UICUtil/TraceChannel.h"
#include "ui/UICUtil/UICUtilEvents.h"

namespace UICUtil {

namespace {

// The box's result; without a registered factory (before the UI runs or after it ended) the
// request is traced and answered as not confirmed.
std::int32_t runBox(std::int32_t kind, const char* text, IUIWinMsgBox** openBox)
{
    if (IUIWinMsgBox::IFactory::getInstance() == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "CUIMsgBusMsgBox: no message box window, not shown: ", text);
        return IUIWinMsgBox::kNotConfirmed;
    }
    return IUIWinMsgBox::execute(kind, text, nullptr, openBox);
}

}  // namespace

void CUIMsgBusMsgBox::runLater(std::function<void()> work)
{
    runInOwnHandler(OXF::OMReactive::getThread(), std::move(work));
}

void CUIMsgBusMsgBox::runShow(const UICI::CMsgUICMessageBoxShow* message)
{
    // The place is taken now, not when the handler runs, so requests arriving in a burst are
    // counted. With ten shows in a row and none open, the first eight raise m_open to 8 and the
    // last two go to m_waiting. showBox gives the place back.
    ++m_open;
    runLater([this, message] { showBox(message); });
}

std::int32_t CUIMsgBusMsgBox::boxKindOf(std::int32_t boxType)
{
    switch (boxType) {
    case 0: return 8;
    case 2: return 1;
    case 3: return 2;
    case 4: return 9;
    // BoxType 1 and every unlisted value give kind 0.
    default: return 0;
    }
}

// A deferred show is taken in started alone; elsewhere its event is dropped.
const UICI::CUIReactiveRows& CUIMsgBusMsgBox::chartRows()
{
    // A function-local static, because the constructor hands its table to the base class before
    // any member of this object exists.
    static const UICI::CUIReactiveRows rows(
        {
            // source  trigger                          guard  actions                                      target
            {kStarted, evUICUtilMessageBoxShow::eventId, {},   UICI::rowAction(&CUIMsgBusMsgBox::showTaken), OXF::OMStay},
        },
        IUIReactiveAndMsgHandler::chartRows().rows());
    return rows;
}

CUIMsgBusMsgBox::CUIMsgBusMsgBox(OXF::OMThread* thread) : IUIReactiveAndMsgHandler(thread, chartRows().table()) {}

CUIMsgBusMsgBox::~CUIMsgBusMsgBox()
{
    leaveAll();
    // An entry still listed holds the reference taken in receive. m_waiting only points at the
    // same messages, so it is not released separately.
    for (const CBoxRequest& request : m_requests) request.show->release();
}

bool CUIMsgBusMsgBox::startOnThread(OXF::OMThread* thread)
{
    if (thread != nullptr) IMsgReceiverThread::setThread(thread);
    return IUIReactiveAndMsgHandler::startOnThread(thread);
}

void CUIMsgBusMsgBox::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    m_ending = false;
    setAccepting(MSBI::kMsgUIMessageBox, true);
    token = nullptr;
}

void CUIMsgBusMsgBox::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    // The display goes away: the open boxes end unanswered, since nobody answered them.
    m_deinitializeToken = std::move(token);
    m_ending = true;
    // Requests that hold a place but have not opened yet are marked too, so their handler finds
    // them closed and shows nothing.
    for (CBoxRequest& request : m_requests) {
        if (!request.closed) {
            request.closed = true;
            ++m_closedCount;
        }
        // The field is emptied before endModal, so a nested close cannot end the same box a second
        // time.
        if (IUIWinMsgBox* open = std::exchange(request.openBox, nullptr)) open->endModal(IUIWinMsgBox::kNotConfirmed);
    }
    for (IUIWinMsgBox*& box : m_busBoxes) {
        if (IUIWinMsgBox* open = std::exchange(box, nullptr)) open->endModal(IUIWinMsgBox::kNotConfirmed);
    }
    boxReturned();
}

void CUIMsgBusMsgBox::boxReturned()
{
    // m_open also counts boxes that are posted but not yet shown, so the token is held until their
    // handlers have run as well.
    if (m_open == 0 && m_busBoxes.empty()) m_deinitializeToken = nullptr;
}

void CUIMsgBusMsgBox::showTaken()
{
    const UICI::CMsgUICMessageBoxShow* show = OXF::takenEvent<evUICUtilMessageBoxShow>(*this).show;
    if (m_open >= kMaxOpenBoxes) {
        // This request left the queue before those now waiting had their turn, so it goes to the
        // front and keeps its place in the order.
        m_waiting.push_front(show);
    } else {
        runShow(show);
    }
}

void CUIMsgBusMsgBox::receive(const UICI::CMsgUICMessageBoxShow& message)
{
    // The reference keeps the message alive until its box has run. showBox, closeBoxes or the
    // destructor releases it, whichever removes the entry.
    message.addRef();
    m_requests.push_back(CBoxRequest{false, message.getSession(), nullptr, &message});
    if (m_closedCount == 0 && m_open < kMaxOpenBoxes) {
        runShow(&message);
    } else {
        defer(&message);
    }
}

void CUIMsgBusMsgBox::defer(const UICI::CMsgUICMessageBoxShow* message)
{
    if (m_open >= kMaxOpenBoxes) {
        m_waiting.push_back(message);
        return;
    }
    queue(new evUICUtilMessageBoxShow(message));
}

void CUIMsgBusMsgBox::showNextWaiting()
{
    if (m_open >= kMaxOpenBoxes || m_waiting.empty()) return;
    const UICI::CMsgUICMessageBoxShow* next = m_waiting.front();
    m_waiting.pop_front();
    // The place is not reserved here. showTaken checks the cap again, since another request may
    // take the free place before this event is handled.
    queue(new evUICUtilMessageBoxShow(next));
}

void CUIMsgBusMsgBox::showBox(const UICI::CMsgUICMessageBoxShow* message)
{
    const std::int32_t kind = boxKindOf(message->getBoxType());
    const std::uint32_t id = message->getSession();
    // The iterator and the address of openBox stay valid through the modal call, although requests
    // may be added or removed meanwhile, because list nodes do not move. A vector would break
    // this.
    auto request = std::find_if(m_requests.begin(), m_requests.end(), [id](const CBoxRequest& r) { return r.boxId == id; });
    if (request != m_requests.end()) {
        if (!request->closed) {
            const std::int32_t result = runBox(kind, message->getText().c_str(), &request->openBox);
            request->openBox = nullptr;
            // A request closed while its box was open is not answered here: closeBoxes has already
            // sent 0, or deinitialising leaves it unanswered.
            if (!request->closed) UICI::CMsgUICMessageBoxResult::CMsgUICMessageBoxResultSender::send(static_cast<std::int32_t>(id), result == IUIWinMsgBox::kConfirmed ? 1 : 0);
        }
        if (request->closed) --m_closedCount;
        m_requests.erase(request);
    }
    message->release();
    // The place is freed before the two calls below, as both decide by m_open.
    --m_open;
    boxReturned();
    showNextWaiting();
}

void CUIMsgBusMsgBox::receive(const UICI::CMsgUICMessageBoxClose& message)
{
    closeBoxes(message.getBoxId());
}

void CUIMsgBusMsgBox::closeBoxes(std::int32_t b)
{
    for (CBoxRequest& request : m_requests) {
        if (b != 0 && request.boxId != static_cast<std::uint32_t>(b)) continue;
        if (!request.closed) {
            request.closed = true;
            ++m_closedCount;
        }
        if (IUIWinMsgBox* box = request.openBox) {
            request.openBox = nullptr;
            box->endModal(IUIWinMsgBox::kNotConfirmed);
            UICI::CMsgUICMessageBoxResult::CMsgUICMessageBoxResultSender::send(static_cast<std::int32_t>(request.boxId), 0);
        }
        // A close with an id stops at the first entry of that id; only BoxId 0 goes through the
        // whole list.
        if (b != 0) break;
    }
    // A waiting request that is closed now is never shown.
    std::erase_if(m_waiting, [this](const UICI::CMsgUICMessageBoxShow* show) {
        // Matched by message pointer rather than id, since two requests may carry the same id.
        auto request = std::find_if(m_requests.begin(), m_requests.end(),
                                    [show](const CBoxRequest& r) { return r.show == show; });
        if (request == m_requests.end() || !request->closed) return false;
        // This request will not reach showBox, so the count, the entry and the reference are
        // settled here. m_open stays as it is, because a waiting request holds no place.
        --m_closedCount;
        m_requests.erase(request);
        show->release();
        return true;
    });
}

void CUIMsgBusMsgBox::onMsgUIMessageBox(const MSBI::CMsgUIMessageBox& message)
{
    message.addRef();
    // The empty slot is added before the handler is posted, so deinitialising already waits for
    // this box. The list keeps the slot's address stable for the box that fills it.
    auto open = m_busBoxes.insert(m_busBoxes.end(), nullptr);
    runLater([this, &message, open] {
        runBusBox(message, &*open);
        m_busBoxes.erase(open);
        message.release();
        boxReturned();
    });
}

void CUIMsgBusMsgBox::runBusBox(const MSBI::CMsgUIMessageBox& message, IUIWinMsgBox** openBox)
{
    std::int32_t result = IUIWinMsgBox::kNotConfirmed;
    if (IUIWinMsgBox::IFactory::getInstance() == nullptr) {
        // The display is gone (the program ends): nobody saw the box, so nobody answers it.
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "CUIMsgBusMsgBox: no message box window, not shown: box ", message.getId());
        return;
    }
    if (message.getType() == 0 || message.getType() == 1) {
        const std::int32_t kind = message.getType() == 0 ? 0 : 2;
        const std::string text =
            message.getCaption().empty() ? message.getText() : "htm://" + message.getCaption() + ".htm";
        result = runBox(kind, text.c_str(), openBox);
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CUIMsgBusMsgBox: box type ", message.getType(), " refused (box ", message.getId(), ")");
    }
    // A refused type still gets an answer: result is unchanged from kNotConfirmed, so 1 is sent.
    if (!m_ending) postBusResult(new MSBI::CMsgUIMessageBoxResult(message.getId(), result == IUIWinMsgBox::kConfirmed ? 0 : 1));
}

void CUIMsgBusMsgBox::postBusResult(MSBI::CMsgUIMessageBoxResult* result)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager == nullptr ? nullptr : manager->getMsgBus();
    if (bus != nullptr) {
        bus->send(result);
    } else {
        // Without a bus the answer is dropped, and it is deleted here because nobody else has
        // taken it.
        delete result;
    }
}

}  // namespace UICUtil
