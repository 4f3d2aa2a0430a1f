// The window thread "WinThread": a framework thread that is also a small reactive object of its
// own. It serves the event queue of every UI object and, while the host window is open, the
// kit's messages too: every PEG message travels as an evUUIPegMessage event through the one
// queue, so framework events and PEG input are served strictly in order, on one thread, and
// the kit's presentation loop pops its messages by running this thread's event loop
// (runEventLoop with a buffer) until the next PEG message arrives. The loop may nest (modal
// windows pop through it too) and serves every event at every level.
//
// Exactly one exists, made by getInstance. The start, prepare-terminate, terminate and
// terminate-thread requests only queue events and may come from any thread; the PEG queue
// operations (push, fold, purge) and runEventLoop are for the window thread only.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "framework/OXF/OMTableReactive.h"
#include "framework/OXF/OMThread.h"
#include "platform/peg/PegMessage.h"
#include "system/SYMI/CConfirmationToken.h"

class PegThing;

namespace UUII {

class IUUIWinMsgAdapter;
struct CPegMessage;

class CUUIWinThread : public OXF::OMThread, public OXF::OMTableReactive<CUUIWinThread> {
public:
    enum State { kRoot, kRunning };

    static constexpr std::uint32_t kStackSize = 32768;
    static constexpr std::int32_t kQueueSize = 500;

    // The window thread, made, with its statechart started and its OS thread running, on the
    // first call.
    static CUUIWinThread* getInstance();
    // The window thread, or null while none exists (it is gone once its loop has ended).
    static CUUIWinThread* findInstance();

    // Hands the adapter (owned from now on) and the step's token to the thread, which opens
    // the host window at the end of that pass.
    void startWinLoop(IUUIWinMsgAdapter* adapter, SYMI::CConfirmationTokenPtr token);
    // Without a host window the token is released at once.
    void prepareTerminateWinLoop(SYMI::CConfirmationTokenPtr token);
    // With a host window, ends its presentation loop; without one nothing.
    void terminateWinLoop();
    void terminateWinThread();

    // Dropped while no host window is open.
    void pushPegMessage(const PegMessage& message);
    // Overwrites the newest pending message of its kind when it has the same type, target and
    // 16-bit data (keeping its place); otherwise pushes.
    void foldPegMessage(const PegMessage& message);
    // Pending messages for the thing are never delivered.
    void purgePegMessages(PegThing* thing);
    // The thread's loop: with out null the thread's main loop; with a buffer it returns as soon
    // as it took one PEG message (or, once the thread ends, the exit message).
    void runEventLoop(PegMessage* out);
    void copyScreenToClipboard();
    // Has the window thread run the work in its turn (any thread); false when it could not be
    // queued.
    bool post(std::function<void()> work);
    IUUIWinMsgAdapter* getAdapter() const { return m_adapter; }
    // The exit message (21) to the presentation manager.
    static PegMessage exitMessage();

    bool queueEvent(OXF::IOxfEvent* event, const OXF::IOxfEventGenerationParams& params) override;
    int execute() override;

    // The node of a served or dropped evUUIPegMessage: out of the pending list, freed.
    static void releaseNode(CPegMessage* node);

private:
    struct CChart;

    // The statechart's actions, with what the event carries.
    void takeStartWinLoop();
    void takePrepareTerminateWinLoop();
    void terminateWinLoopNow();
    void runTakenWork();

    CUUIWinThread();
    ~CUUIWinThread() override;
    void append(CPegMessage* node);
    void unlink(CPegMessage* node);
    void waitForEvents();
    void setAdapter(IUUIWinMsgAdapter* adapter);
    // Under the lock: the requests that come from other threads ask it.
    bool hasAdapter();

    // Read by the threads that queue events (to wake the host's pump); changed under the lock.
    std::mutex m_adapterLock;
    IUUIWinMsgAdapter* m_adapter = nullptr;
    SYMI::CConfirmationTokenPtr m_startToken;
    CPegMessage* m_first = nullptr;
    CPegMessage* m_last = nullptr;
    bool m_running = false;
    bool m_endSeen = false;
};

}  // namespace UUII
