// The completion callback of a command: a parent (a container command, the executer, a
// package that runs a command) hears through it, once per run, whether the command it started
// ended successfully or failed. The news travels as an event to the thread that getThread
// names, where onCmdSuccessful or onCmdFailed runs.
#pragma once

namespace OXF {
class OMThread;
}

namespace CMDI {

class ICmdCB {
public:
    class CAsyncNotifier;

    // Creates and starts the notifier.
    ICmdCB();
    virtual ~ICmdCB();
    ICmdCB(const ICmdCB&) = delete;
    ICmdCB& operator=(const ICmdCB&) = delete;

    // The thread on which the callback wants to be told.
    virtual OXF::OMThread* getThread() = 0;
    virtual void onCmdFailed() = 0;
    virtual void onCmdSuccessful() = 0;

    // Queue the outcome to the notifier on getThread's thread. Outcomes are heard in the order
    // they were posted (those posted while the notifier's event is still queued follow it);
    // its events are never queued twice. A post on getThread's thread itself takes no locked
    // step while no outcome posted elsewhere waits.
    void postFailed();
    void postSuccessful();

private:
    CAsyncNotifier* m_notifier;
};

}  // namespace CMDI
