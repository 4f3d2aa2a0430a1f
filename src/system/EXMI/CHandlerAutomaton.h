// The small reactive object through which a handler receives exceptions on its own thread:
// deliver queues the exception, and the automaton, in its one state `catching`, lets the
// exception call the target's operation of its kind. stop ends it; it deletes itself on its
// thread once everything queued before has been taken. Its owner detaches it before the
// target goes away, after which queued exceptions are dropped.
//
//   ROOT ── catching ──evEXMIException / accept(target)──▶ catching
//                     ──evEXMITerminate──▶ (terminated)
#pragma once

#include "framework/OSSI/CMutex.h"
#include "framework/OXF/OMTableReactive.h"

namespace EXMI {

class IException;
class IExceptionHandler;

class CHandlerAutomaton : public OXF::OMTableReactive<CHandlerAutomaton> {
public:
    enum State { ROOT, catching, stateCount };

    // The target is not owned. The statechart starts with startBehavior.
    CHandlerAutomaton(IExceptionHandler* target, OXF::OMThread* thread);
    ~CHandlerAutomaton() override;

    // Queues the exception with a count of its own; a refused send drops it silently.
    void deliver(IException& exception);
    // Queues the end of the automaton; a refused send is a failed check.
    void stop();
    // From now on the target is not called; waits for a call in progress on another thread.
    void detach();

private:
    struct CChart;

    // The statechart's action: the exception the event carries.
    void handleException();

    OSSI::CMutex m_targetLock;
    IExceptionHandler* m_target;
    bool m_detached = false;
};

}  // namespace EXMI
