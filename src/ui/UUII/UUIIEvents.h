// The events of the window thread and the node that carries one PEG message through its queue.
#pragma once

#include <functional>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "platform/peg/PegMessage.h"
#include "system/SYMI/CConfirmationToken.h"

namespace UUII {

class IUUIWinMsgAdapter;

// One pushed PEG message in the window thread's pending list; purging clears valid.
struct CPegMessage {
    QEL_DECLARE_POOL(CPegMessage);
    CPegMessage* next = nullptr;
    CPegMessage* prev = nullptr;
    bool valid = false;
    PegMessage message;
};

// The adapter passes to the window thread; an event that never arrives deletes it.
struct evUUIStartWinLoop : OXF::OMEventOf<28401> {
    QEL_DECLARE_POOL(evUUIStartWinLoop);
    evUUIStartWinLoop(IUUIWinMsgAdapter* adapter, SYMI::CConfirmationTokenPtr token);
    ~evUUIStartWinLoop() override;
    IUUIWinMsgAdapter* adapter;
    SYMI::CConfirmationTokenPtr token;
};

struct evUUITerminateWinThread : OXF::OMEventOf<28402> {};

// A node that is still set when the event goes is unlinked and freed then.
struct evUUIPegMessage : OXF::OMEventOf<28403> {
    QEL_DECLARE_POOL(evUUIPegMessage);
    explicit evUUIPegMessage(CPegMessage* node) : node(node) {}
    ~evUUIPegMessage() override;
    CPegMessage* node;
};

struct evUUITerminateWinLoop : OXF::OMEventOf<28404> {
    QEL_DECLARE_POOL(evUUITerminateWinLoop);
};

struct evUUIPrepareTerminateWinLoop : OXF::OMEventOf<28405> {
    QEL_DECLARE_POOL(evUUIPrepareTerminateWinLoop);
    explicit evUUIPrepareTerminateWinLoop(SYMI::CConfirmationTokenPtr token) : token(std::move(token)) {}
    SYMI::CConfirmationTokenPtr token;
};

// Work that another thread has the window thread do in its turn.
struct evUUIRun : OXF::OMEventOf<28406> {
    QEL_DECLARE_POOL(evUUIRun);
    explicit evUUIRun(std::function<void()> work) : work(std::move(work)) {}
    std::function<void()> work;
};

}  // namespace UUII
