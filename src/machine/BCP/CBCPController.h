// The accessory link's parameter controller: a reactive object with the outline of a serial
// protocol's parameter controller that takes part in the manager's steps. It opens no port,
// so no protocol message reaches it; a lost connection would end its parameter subscriptions.
//
//   ROOT ─ initialized (evPACSerialProtokollConnectionFailed: unsubscribes every id)
#pragma once

#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/RunModes.h"

namespace BCP {

class CBCPController : public OXF::OMTableReactive<CBCPController>,
                       public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                       public SPDI::IProtokollCB {
public:
    enum State { ROOT, initialized, stateCount };

    explicit CBCPController(OXF::OMThread* thread);
    ~CBCPController() override;

    // The manager's steps.
    bool doResolveRelations() { return true; }
    bool doReadConfiguration() { return true; }
    // Starts the statechart; the token fails when it does not start.
    void doInitialize(SYMI::CConfirmationTokenPtr token);
    void onRunModeEntered(SYMI::ERunModes, SYMI::ESYMISubModes, SYMI::CConfirmationTokenPtr) {}
    void doPrepareModeChange(SYMI::CConfirmationTokenPtr) {}
    void doPrepareTerminate(SYMI::CConfirmationTokenPtr) {}
    void doStart() {}
    void doTerminate() {}

    // Each queues its event.
    void onConnectionFailed() override;
    void onReceived() override;
    void onSent() override;

    // No announcement is subscribed.
    void receive(const PARI::CMsgPARParameterChanged&) override {}

private:
    struct CChart;

    // The statechart's action: a lost connection ends every parameter subscription.
    void unsubscribeAll() { subscribeAll(false); }
};

}  // namespace BCP
