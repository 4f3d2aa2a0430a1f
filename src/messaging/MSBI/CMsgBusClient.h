// A bus handler that is a reactive object on a thread of its own choosing: the bus posts each
// accepted message to it as evDispatchMsg (event 10001), which holds a reference until the
// event is deleted; in the state CMsgBusClient_Listening the message then calls the visitor
// operation on the client's thread (onDispatchMsg). The statechart is a root with the single
// leaf Listening, entered when the behaviour starts.
//
//     class CKeyClient : public MSBI::CMsgBusClient {
//     public:
//         explicit CKeyClient(OXF::OMThread* thread) : CMsgBusClient(thread) {}
//         std::string getName() const override { return "KIC"; }
//         void onMsgSimKeyPressed(const MSBI::CMsgSimKeyPressed& key) override { ... }
//     };
//     client->startBehavior();                  // not on the framework main thread
//     client->setAccepting(MSBI::kMsgSimKeyPressed, true);
//     client->subscribe(10);
//
// Destroy a client on its own thread, or after that thread has ended.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMState.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/IMsg.h"

namespace MSBI {

class CMsgBusClient_Listening;
class CMsgBusClient_ROOT;

// A bus message on its way to a client's thread.
struct evDispatchMsg : OXF::OMEventOf<10001> {
    explicit evDispatchMsg(const IMsg& message) : message(&message) {}
    MMU::CRcPtrConst<IMsg> message;
};

class CMsgBusClient : public OXF::OMReactive, public CMsgHandler {
public:
    // On the thread given (not the framework main thread when the behaviour starts).
    explicit CMsgBusClient(OXF::OMThread* thread);
    // Unsubscribes (with the Warning when still subscribed) before anything else goes.
    ~CMsgBusClient() override;

    // A client on the framework main thread is a failed check.
    bool startBehavior() override;
    // Queues the message to the client's thread; a refused event is a failed check.
    void dispatchMsg(const IMsg& message) override;
    // The Listening state's handling of a message: its visitor operation.
    virtual void onDispatchMsg(const IMsg& message);

private:
    friend class CMsgBusClient_ROOT;

    CMsgBusClient_ROOT* m_root;
    CMsgBusClient_Listening* m_listening;
};

class CMsgBusClient_ROOT : public OXF::OMComponentState {
public:
    explicit CMsgBusClient_ROOT(CMsgBusClient& owner) : m_owner(owner) {}
    int enterDefault() override;

private:
    CMsgBusClient& m_owner;
};

class CMsgBusClient_Listening : public OXF::OMLeafState {
public:
    CMsgBusClient_Listening(CMsgBusClient& owner, OXF::OMComponentState* root);
    int takeEvent() override;

private:
    CMsgBusClient& m_owner;
};

}  // namespace MSBI
