// The reactive UI objects: things of weight (the applications, the message-box service, models
// that follow the machine) whose life-cycle requests become events of a statechart on their
// thread, the window thread for every UI object. initialize, deinitialize, start and terminate
// may be called from any thread and only queue an event (a refused one is a failed check);
// startOnThread moves the object to the thread and starts its statechart there.
//
//   UIReactive { uninitialized (default) --evUICIInitialize / onInitialize--> initializing
//                initializing --evUICIConfirmDone--> ready, --evUICIConfirmFailed--> uninitialized
//                ready { initialized (default) --evUICIStart / onStart--> started }
//                ready --evUICIDeInitialize / onDeinitialize--> uninitializing
//                uninitializing --evUICIConfirmDone or evUICIConfirmFailed--> uninitialized
//                uninitialized --evUICITerminate / onTerminate--> the statechart ends }
//
// An event the current state does not take is discarded; the token it carries goes with it, so
// the caller's step still completes. Each initialise and deinitialise request gets a token of
// its own, chained to the caller's, whose confirmation names the request: a state takes only
// the confirmation of the request it waits for, so the confirmation of a discarded request
// never moves the statechart on.
//
// The statechart is a transition table (IUIReactiveChart.h); a subclass that adds rows gives
// its base the table of its own rows and the base's (CUIReactiveRows).
//
// A reactive object whose statechart ends is deleted by the framework once the events queued
// before have been taken: UI reactive objects are made with new, and nothing else deletes a
// terminated one. loadParameters and connect go to the children at once, startOnThread once the
// statechart has started, start and terminate through onStart and onTerminate; create,
// initialize and deinitialize are not passed on: a subclass with parts hands them on itself.
//
// IUIReactiveAndMsgHandler also handles application bus messages: the bus hands each accepted
// message to its thread, and it is handled (its visitor operation) only in ready; outside ready
// it is dropped. The handler accepts the kinds its subclass declares and is subscribed to the
// bus (priority 1) once its initialisation is confirmed, unsubscribed once its
// deinitialisation is.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/OXF/OMTableReactive.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "ui/UICI/IUIConfirmationCB.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UICI/UICIEvents.h"

namespace UICI {

class CUIReactiveRows;

namespace detail {

// The framework's terminate, which ends the object, apart from the thing's terminate request.
class CUIReactiveObject : public OXF::OMReactive {
public:
    using OMReactive::OMReactive;
    void terminate() final { OMReactive::terminate(); }
};

class CUIReactiveThing : public IUIBehavior {
public:
    void terminate() final { terminateThing(); }

protected:
    virtual void terminateThing() = 0;
};

}  // namespace detail

class IUIReactive : public OXF::OMTableReactive<IUIReactive, detail::CUIReactiveObject>,
                    public detail::CUIReactiveThing,
                    public IUIConfirmationCB {
public:
    enum EState { kRoot, kTop, kUninitialized, kInitializing, kReady, kInitialized, kStarted, kUninitializing, kStateCount };
    using CTable = OXF::OMStatechartTable<IUIReactive>;

    // On the thread (null: the framework main thread); the statechart is not started.
    explicit IUIReactive(OXF::OMThread* thread);
    ~IUIReactive() override;

    // The thing's request (the framework reaches its own through OMReactive).
    using detail::CUIReactiveThing::terminate;
    // True, and nothing else: a subclass with parts makes them and creates its children here.
    bool create() override;
    void initialize(CUIConfirmationTokenPtr token) override;
    void deinitialize(CUIConfirmationTokenPtr token) override;
    bool startOnThread(OXF::OMThread* thread) override;
    void start() override;

    void onUIConfirmDone() override;
    void onUIConfirmFailed() override;

    virtual void onDeinitialize(CUIConfirmationTokenPtr token) = 0;
    virtual void onInitialize(CUIConfirmationTokenPtr token) = 0;
    // Starts the child behaviours.
    virtual void onStart();
    // Terminates the children.
    virtual void onTerminate();

    // The request under way: 1 initialise, 2 deinitialise, 0 none.
    std::int32_t getPendingRequest() const { return m_pendingRequest.load(); }

protected:
    // The states and the rows of the life cycle.
    struct CChart;
    friend class CUIReactiveRows;

    // With the table of a subclass that adds rows, over the states of CChart.
    IUIReactive(OXF::OMThread* thread, const CTable& table);
    // Queues the event to itself; a refused one is a failed check.
    void queue(OXF::IOxfEvent* event);
    // Leaves the state and enters the target's default configuration.
    int transition(EState from, EState to);
    // Called with the confirmation of a request, on the thread that released its last token
    // (before the confirmation event is queued).
    virtual void onRequestConfirmed(EUIRequest request, bool done);
    void terminateThing() override;

private:
    // The statechart's guards and actions.
    void initializeTaken();
    void deinitializeTaken();
    bool confirmsInitialize() const;
    bool confirmsDeinitialize() const;

    // The callback of one request's token.
    class CRequestCB : public IUIConfirmationCB {
    public:
        CRequestCB(IUIReactive& owner, EUIRequest request) : m_owner(owner), m_request(request) {}
        void onUIConfirmDone() override { m_owner.confirm(m_request, true); }
        void onUIConfirmFailed() override { m_owner.confirm(m_request, false); }

    private:
        IUIReactive& m_owner;
        EUIRequest m_request;
    };

    void request(EUIRequest request, CUIConfirmationTokenPtr token);
    void confirm(EUIRequest request, bool done);

    std::atomic<std::int32_t> m_pendingRequest{kNoRequest};
    CRequestCB m_initializeCB{*this, kInitializeRequest};
    CRequestCB m_deinitializeCB{*this, kDeinitializeRequest};
};

class IUIReactiveAndMsgHandler : public IUIReactive, public MSBI::CMsgHandler {
public:
    explicit IUIReactiveAndMsgHandler(OXF::OMThread* thread);
    ~IUIReactiveAndMsgHandler() override;

    // False without a bus manager or without its bus; otherwise the children's answer.
    bool connect() override;
    // Holds the message and queues it to itself; the message counts as taken.
    void dispatchMsg(const MSBI::IMsg& message) override;

protected:
    // Its rows and those of the life cycle.
    static const CUIReactiveRows& chartRows();

    // With the table of a subclass that adds rows to chartRows.
    IUIReactiveAndMsgHandler(OXF::OMThread* thread, const CTable& table);
    // Subscribes once an initialisation is confirmed, unsubscribes once a deinitialisation is.
    void onRequestConfirmed(EUIRequest request, bool done) override;

private:
    // The statechart's action: the message visits the handler.
    void dispatchTakenMsg();
};

}  // namespace UICI
