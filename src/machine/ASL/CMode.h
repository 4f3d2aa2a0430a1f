// Which working mode of the stitch regulation is active: stitch-regulated sewing or the sensor
// test. The manager enters a mode when its run mode is entered and prepares a change before
// the next; while a mode is active the bus client listens for what it needs (the parameter
// switches while sewing, the service command in the test). A mode is entered only from
// modeChanging: a second enter request is discarded, and so is every event a state does not
// take, its token released with it. Other objects ask for the mode through IModeCB; in
// terminationPrepared a query gets no answer. Every operation only queues an event.
#pragma once

#include "machine/ASL/TAslReactive.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CASLMsgBusClient;
class IModeCB;

class CMode : public TAslReactive<CMode> {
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

private:
    struct CChart;

    // start and prepareTerminate are its own.
    using TAslReactive::doPrepareTerminate;
    using TAslReactive::doStart;
    // Every event is taken.
    int rootTakeEvent() override;
    // The actions of the rows, on the event taken.
    void answerMode();
    void startParameterListening();
    void startTestListening();
    void stopListening();

    CASLMsgBusClient* m_busClient = nullptr;
};

}  // namespace ASL
