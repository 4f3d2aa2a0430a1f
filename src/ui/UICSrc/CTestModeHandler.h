// The service UI's watch over the production-test confirmation: when a user confirmation
// (CMsgSRCTestUserConfirmed, OK or Cancel alike) is not followed within 150 ms by a request to
// change the system mode (CMsgMACChangeSystemMode, from any sender), the handler itself asks
// for run mode Service with sub-mode Idle.
//
//   ROOT { waitingForUserConfirmation (default) --toUserConfirmed--> userConfirmed
//          userConfirmed (150 ms timeout) --timeout--> systemModeNotReset,
//                                          --toChangeSystemMode--> waitingForUserConfirmation
//          systemModeNotReset --(completion) / request (2, 1)--> waitingForUserConfirmation }
//
// Each received message is queued to the statechart as its own event, never taken inside the
// receive call, so the handler's own request (which reaches its own receiver too) arrives in
// waitingForUserConfirmation and is ignored. Made on the display thread, which it keeps; the
// statechart starts in the constructor.
#pragma once

#include <cstdint>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "ui/UICSrc/CUICSrcApp.h"

namespace UICSrc {

class CUICSrcApp::CTestModeHandler : public OXF::OMTableReactive<CUICSrcApp::CTestModeHandler>,
                                     public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver,
                                     public SRCI::CMsgSRCTestUserConfirmed::CMsgSRCTestUserConfirmedReceiver,
                                     public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender {
public:
    enum EState { kRoot, kWaitingForUserConfirmation, kUserConfirmed, kSystemModeNotReset };
    enum EEvent : std::int16_t {
        toChangeSystemMode_CTestModeHandler_Event = 31000,
        toUserConfirmed_CTestModeHandler_Event = 31001
    };
    static constexpr std::int32_t kConfirmationTimeoutMs = 150;
    static constexpr std::int32_t kServiceRunMode = 2;
    static constexpr std::int32_t kIdleSubMode = 1;

    // On the thread given, which must be the constructing one.
    explicit CTestModeHandler(OXF::OMThread* thread);
    ~CTestModeHandler() override;

    void receive(const MACI::CMsgMACChangeSystemMode& message) override;
    void receive(const SRCI::CMsgSRCTestUserConfirmed& message) override;

    // Whether the state is active (own thread, or a test that waited for it).
    using OMTableReactive::isIn;

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void post(EEvent id);
    // The statechart's actions.
    void scheduleWait();
    void cancelWait();
    void requestServiceIdle();

    OXF::IOxfTimeout* m_timeout = nullptr;
};

}  // namespace UICSrc
