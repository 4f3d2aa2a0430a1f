// The power-down observer: a reactive object on the PDO thread that listens to the edges of the
// digital input "diPowerDownDetection" and, on the first edge after the start step, calls every
// registered power-down callback once, in ascending order of priority. Before each call the
// callback's thread gets the OS priority that the thread-priority table gives its priority;
// afterwards the observer's own thread runs above them all, and a watchdog point "IO_WatchDog",
// when one exists, is told of the power down.
//
//   ROOT ─┬─ Idle ─┬─ Start ──evPDOStart──▶ Working
//         │        └─ Working ──edge──▶ Powerdown (entry: the power-down procedure)
//         │        register / unregister: handled in Idle; evPDODeInit ──▶ Deinitialized
//         ├─ Powerdown ──evPDODeInit──▶ Deinitialized
//         └─ Deinitialized
//
// Edges before the start and after the power down change nothing, and so do registrations
// after it: the callbacks are called at most once per run.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/OXF/OMTableReactive.h"
#include "io/IOPI/IInterruptCB.h"
#include "system/PDOI/IPowerDownObserver.h"
#include "system/PDOKZ2/PDOEvents.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IDigitalInput;
}

namespace PDOKZ2 {

class CPowerDownObserver : public OXF::OMTableReactive<CPowerDownObserver>,
                           public PDOI::IPowerDownObserver,
                           public IOPI::IInterruptCB {
public:
    enum State { ROOT, Idle, Start, Working, Powerdown, Deinitialized, stateCount };

    static constexpr const char* inputName = "diPowerDownDetection";
    static constexpr const char* watchDogName = "IO_WatchDog";

    // Looks the input up; no thread, no I/O-point manager, or no digital input of that name
    // is a failed check.
    explicit CPowerDownObserver(OXF::OMThread* thread);
    // Only once de-initialised (a failed check otherwise, unless it never started).
    ~CPowerDownObserver() override;

    // The initialise step: starts the statechart, prepares the input, installs the edge
    // callback and switches the input on; any failure fails the token.
    void initialize(SYMI::CConfirmationTokenPtr token);
    // The start step: edges count from now on.
    void start();
    // The prepare-terminate step: switches the input off; a failure fails the token, which is
    // released once that is done.
    void deinitialize(SYMI::CConfirmationTokenPtr token);

    bool registerPowerDown(PDOI::IPowerDownCB* callback) override;
    bool unregisterPowerDown(PDOI::IPowerDownCB* callback) override;
    // The input's edge: queues the power-down event unless it is still queued.
    void onInterrupt() override;

private:
    struct CChart;

    int rootTakeEvent() override;
    // The statechart's actions: registration, deregistration, the power-down procedure and
    // the de-initialisation, with what the event carries.
    void addCallback();
    void removeCallback();
    void sortCallbacks();
    void powerDown();
    void deinitializeInput();

    evPDOPowerDown m_powerDownEvent;
    std::atomic<bool> m_edgeQueued{false};
    std::vector<PDOI::IPowerDownCB*> m_callbacks;
    IOPI::IDigitalInput* m_input = nullptr;
    bool m_callbackInstalled = false;
    bool m_started = false;
};

}  // namespace PDOKZ2
