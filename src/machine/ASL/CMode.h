// Which working mode of the stitch regulation is active: stitch-regulated sewing or the sensor
// test. The manager enters a mode when its run mode is entered and prepares a change before
// the next; while a mode is active the bus client listens for what it needs (the parameter
// switches while sewing, the service command in the test). A mode is entered only from
// modeChanging: a second enter request is discarded, and so is every event a state does not
// take, its token released with it. Other objects ask for the mode through IModeCB; in
// terminationPrepared a query gets no answer. Every operation only queues an event.
#pragma once

#include <memory>

#include "framework/OXF/OMReactive.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CASLMsgBusClient;
class IModeCB;

class CMode : public OXF::OMReactive {
public:
    enum State { kRoot, kModeChanging, kStitchRegulatorMode, kTestKmtSensorMode, kTerminationPrepared };

    // On that worker thread (null or the framework main thread is a failed check).
    explicit CMode(OXF::OMThread* thread);
    ~CMode() override;

    void setBusClient(CASLMsgBusClient* client) { m_busClient = client; }
    // Starts the statechart; when it cannot, an Info trace and the token fails.
    void start(SYMI::CConfirmationTokenPtr token);
    void enterStitchRegulatorMode(SYMI::CConfirmationTokenPtr token);
    void testKmtSensor(SYMI::CConfirmationTokenPtr token);
    void prepareModeChange(SYMI::CConfirmationTokenPtr token);
    // A prepare-mode-change first, so an active mode is left before the end.
    void prepareTerminate(SYMI::CConfirmationTokenPtr token);
    // Null is a failed check.
    void getMode(IModeCB* callback);
    bool isIn(State state) const;

    void entryAction(int) {}
    void exitAction(int) {}
    int defaultTransition(int state);
    int takeEventIn(int state);

private:
    struct CStates;

    int toState(int source, int target);

    CASLMsgBusClient* m_busClient = nullptr;
    std::unique_ptr<CStates> m_states;
};

}  // namespace ASL
