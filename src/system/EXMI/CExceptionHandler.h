// The exception handler a package embeds: it receives every exception that reaches the
// exception manager on the package's own thread, through a CHandlerAutomaton, and calls the
// operations of IExceptionHandler that the package overrides (by default each forwards to
// onException). Usual use, in the owner's initialise step:
//
//     class CDriveExceptionConsumer : public EXMI::CExceptionHandler {
//     public:
//         explicit CDriveExceptionConsumer(OXF::OMThread* thread) : CExceptionHandler(thread) {}
//         void onQEL_MainDriveBlocked(EXMI::CQEL_MainDriveBlocked& e) override { ... }
//     };
//     m_consumer.setRegistered(true);
//     if (!m_consumer.startBehavior()) token->fail();
//
// Exceptions that arrive between the registration and the start are held and handed on at the
// start. Destroying a handler that is still registered unregisters it (with a warning); the
// destructor returns only once the exception manager can no longer call the handler. A derived
// handler that may be destroyed on another thread than its own calls endHandling first in its
// destructor, so that no operation of its own parts is still running.
#pragma once

#include <vector>

#include "framework/OSSI/CMutex.h"
#include "system/EXMI/IExceptionHandler.h"

namespace OXF {
class OMThread;
}

namespace EXMI {

class CHandlerAutomaton;

class CExceptionHandler : public IExceptionHandler {
public:
    // The handler's operations run on the thread; the framework main thread (or none) is a
    // failed check.
    explicit CExceptionHandler(OXF::OMThread* thread);
    // The same, but the operations of the target are called instead of this object's.
    CExceptionHandler(IExceptionHandler* target, OXF::OMThread* thread);
    ~CExceptionHandler() override;
    CExceptionHandler(const CExceptionHandler&) = delete;
    CExceptionHandler& operator=(const CExceptionHandler&) = delete;

    // Registers (true) or unregisters the handler with the exception manager; nothing when
    // there is none.
    void setRegistered(bool registered);
    bool isRegistered() const { return m_registered; }
    // Starts the automaton; the result is kept. False when there is no automaton.
    bool startBehavior();
    bool isStarted() const { return m_started; }

    // Called by the exception manager on its thread: queues the exception for the automaton.
    void notifyException(IException& exception) override;

protected:
    // Unregisters the handler (with the warning when still registered), waits until neither the
    // exception manager nor the automaton can call it any more, and ends the automaton. The
    // destructor does it when nothing did before.
    void endHandling();

private:
    bool m_registered = false;
    bool m_started = false;
    // Whether the exception manager ever knew the handler.
    bool m_everRegistered = false;
    CHandlerAutomaton* m_automaton;
    // Guards the start against deliveries and holds those that arrive before it.
    OSSI::CMutex m_startLock;
    std::vector<IException*> m_held;
};

}  // namespace EXMI
