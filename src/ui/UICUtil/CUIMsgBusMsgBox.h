// The display's message-box service: it shows the boxes that packages, scripts and PC tools ask
// for with CMsgUICMessageBoxShow and answers each with one CMsgUICMessageBoxResult under the
// box's id (Result 1 confirmed, 0 declined or closed); CMsgUICMessageBoxClose takes one box
// (or, with BoxId 0, every box) away. Bus requests (CMsgUIMessageBox, kind 36) are answered on
// the bus (CMsgUIMessageBoxResult, 0 confirmed, 1 not); a caption names the page shown.
//
// Boxes run modally on the window thread and nest: a request that arrives while a box is open
// opens on top of it. Each box runs in a handler of its own, queued behind what the thread has
// to do now (a reactive object takes no event while its handler runs, so the service stays
// free to take closes and further requests while boxes are open). At most kMaxOpenBoxes typed boxes are open at a time; later requests
// wait in arrival order until one closes, so a flood of requests cannot exhaust the thread's
// stack. While a box ended by a close request has not yet returned, new requests are deferred
// through the object's own queue. Deinitialising ends every open box without an answer (nobody
// answered it) and completes once they have all returned, so no box outlives the service.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>

#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "ui/UICI/CMsgUICMessageBoxClose.h"
#include "ui/UICI/CMsgUICMessageBoxResult.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"
#include "ui/UICI/IUIReactive.h"

namespace UICUtil {

class IUIWinMsgBox;

class CUIMsgBusMsgBox : public UICI::IUIReactiveAndMsgHandler,
                        public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowReceiver,
                        public UICI::CMsgUICMessageBoxClose::CMsgUICMessageBoxCloseReceiver,
                        public UICI::CMsgUICMessageBoxResult::CMsgUICMessageBoxResultSender {
public:
    static constexpr std::int32_t kMaxOpenBoxes = 8;

    struct CBoxRequest {
        bool closed = false;
        std::uint32_t boxId = 0;
        IUIWinMsgBox* openBox = nullptr;
        const UICI::CMsgUICMessageBoxShow* show = nullptr;
    };

    // The box kind of a BoxType.
    static std::int32_t boxKindOf(std::int32_t boxType);

    explicit CUIMsgBusMsgBox(OXF::OMThread* thread);
    ~CUIMsgBusMsgBox() override;

    std::string getName() const override { return "CUIMsgBusMsgBox"; }
    bool startOnThread(OXF::OMThread* thread) override;
    void onInitialize(UICI::CUIConfirmationTokenPtr token) override;
    void onDeinitialize(UICI::CUIConfirmationTokenPtr token) override;

    void receive(const UICI::CMsgUICMessageBoxShow& message) override;
    void receive(const UICI::CMsgUICMessageBoxClose& message) override;
    void onMsgUIMessageBox(const MSBI::CMsgUIMessageBox& message) override;

    // Shows the box of one typed request and answers it.
    virtual void showBox(const UICI::CMsgUICMessageBoxShow* message);

    std::size_t getRequestCount() const { return m_requests.size(); }
    std::int32_t getClosedCount() const { return m_closedCount; }
    std::int32_t getOpenCount() const { return m_open; }
    std::size_t getWaitingCount() const { return m_waiting.size(); }

protected:
    // Posts the answer to a bus request on the bus of the installed bus manager.
    virtual void postBusResult(MSBI::CMsgUIMessageBoxResult* result);

private:
    // The life cycle's rows and the deferred show's.
    static const UICI::CUIReactiveRows& chartRows();
    // The statechart's action: the deferred show's box, or its place among the waiting.
    void showTaken();
    void defer(const UICI::CMsgUICMessageBoxShow* message);
    // Runs the work in a handler of its own on the service's thread, after what is queued now.
    void runLater(std::function<void()> work);
    // Reserves a place among the open boxes and shows the request's box.
    void runShow(const UICI::CMsgUICMessageBoxShow* message);
    void runBusBox(const MSBI::CMsgUIMessageBox& message, IUIWinMsgBox** openBox);
    // Ends the boxes of BoxId b (0: all) as a close request does.
    void closeBoxes(std::int32_t b);
    // Lets a held deinitialisation complete once no box runs.
    void boxReturned();
    void showNextWaiting();

    std::list<CBoxRequest> m_requests;
    std::int32_t m_closedCount = 0;
    // Typed boxes running or about to run, and requests held back by the cap.
    std::int32_t m_open = 0;
    std::deque<const UICI::CMsgUICMessageBoxShow*> m_waiting;
    // The bus boxes running now (their open-box fields).
    std::list<IUIWinMsgBox*> m_busBoxes;
    UICI::CUIConfirmationTokenPtr m_deinitializeToken;
    // Deinitialised: boxes that end now are not answered.
    bool m_ending = false;
};

}  // namespace UICUtil
