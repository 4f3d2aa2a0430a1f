// The exception manager's registration server: a reactive object on the manager's thread that
// keeps the list of registered exception handlers, hands every propagated exception to each of
// them in registration order, posts errors, fatal exceptions and low memory on the application
// bus for the display, raises the memory-watch exceptions, and drains the trace at most once per
// 500 ms. The handler list is touched only on the server's thread, in event order.
//
//   ROOT ── Working ─┬─ noDrainTrace ──evEXMDrainTrace──▶ drainingTrace
//           │        └─ drainingTrace (entry: drain; 500 ms) ──timeout──▶ noDrainTrace
//           │        register, unregister, propagate, low memory: handled in either
//           └──evEXMTerminate──▶ "ROOT.state_2" (final: nothing is handled any more)
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/OXF/OMTableReactive.h"

namespace EXMI {
class IException;
class IExceptionHandler;
}  // namespace EXMI

namespace EXM {

class CRegistrationServer : public OXF::OMTableReactive<CRegistrationServer> {
public:
    enum State { ROOT, Working, noDrainTrace, drainingTrace, state_2, stateCount };

    static constexpr std::int32_t drainPauseMs = 500;

    // The statechart starts with startBehavior.
    explicit CRegistrationServer(OXF::OMThread* thread);
    ~CRegistrationServer() override;

    // Each queues its event; a refused send is a failed check.
    bool registerHandler(EXMI::IExceptionHandler* handler);
    bool unregisterHandler(EXMI::IExceptionHandler* handler);
    // Counts the exception up for the event.
    void propagate(EXMI::IException* exception);
    bool reportLowMemory(bool outOfMemory);
    void drainTrace();
    bool stop();
    // Returns once the server can no longer call the handler (see IExmMGR::releaseHandler).
    void releaseHandler(EXMI::IExceptionHandler* handler);

    void setMsgBusAvailable(bool available) { m_msgBusAvailable.store(available); }
    bool isMsgBusAvailable() const { return m_msgBusAvailable.load(); }
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    // The statechart's actions, with what the event carries.
    void addTakenHandler();
    void removeTakenHandler();
    void propagateTaken();
    void raiseTakenMemoryException();
    void drainAndPause();
    void cancelPause();

    void addHandler(EXMI::IExceptionHandler* handler);
    void removeHandler(EXMI::IExceptionHandler* handler);
    void propagateToHandlers(EXMI::IException& exception);
    void postOnBus(const EXMI::IException& exception);
    void raiseMemoryException(bool outOfMemory);
    // The FatalError line that says what took the memory (holders of a megabyte and more).
    static constexpr std::size_t kNamedHolderBytes = 1024 * 1024;
    void describeOutOfMemory();

    std::atomic<bool> m_msgBusAvailable{false};
    std::vector<EXMI::IExceptionHandler*> m_handlers;
    OXF::IOxfTimeout* m_drainTimeout = nullptr;
};

}  // namespace EXM
