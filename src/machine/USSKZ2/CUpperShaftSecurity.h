// The upper-shaft security: keeps the safety circuit's monoflop triggered while sewing is
// allowed. A key sense (the activation key "diScActivationKey" or the foot control
// "diScActivationFootControl" going high) starts the trigger; when the main-motor input
// "diScActivationMainMotor" is high "TimeWaitCtlMs" later the security reports itself active
// (CMsgUSSState) for "TimeOutUSS", or as long as a move holds it (CMsgUSSSet Activate true) and
// "WaitRetriggerMs" after that; the main-motor input dropping ends it at once. A system fatal
// error ends it for good. Stored as "USS_CUpperShaftSecurity"; it runs on the thread "USS".
//
//   inaktiv --key sense--> waitCTL --motor on--> triggerState {activate <-> hold -> waitRetrigger}
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableReactive.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace USSKZ2 {

class CInputPollerContext;

class CUpperShaftSecurity : public OXF::OMTableReactive<CUpperShaftSecurity, TCSI::CObservableReactive>,
                            public USSI::CMsgUSSSet::CMsgUSSSetReceiver,
                            public USSI::CMsgUSSState::CMsgUSSStateSender,
                            public SERI::IComplexType {
public:
    static constexpr const char* kTypeName = "USS_CUpperShaftSecurity";
    static constexpr const char* kFootControlInput = "diScActivationFootControl";
    static constexpr const char* kKeyInput = "diScActivationKey";
    static constexpr const char* kMainMotorInput = "diScActivationMainMotor";
    enum State { kRoot, kInaktiv, kWaitCTL, kTriggerState, kActivate, kHold, kWaitRetrigger, kThreadFailed };
    enum Event : std::int16_t {
        toActivateMsg = 31000, toDeactivateMsg = 31001, toKeyRelease = 31002, toKeySense = 31003,
        toMotorCtrlOff = 31004, toMotorCtrlOn = 31005, toRetrigger = 31006, toThreadFailed = 31007
    };

    class CTriggerMonoFlop;
    class CFakeButton;

    // On its thread; the statechart is not started.
    explicit CUpperShaftSecurity(OXF::OMThread* thread);
    ~CUpperShaftSecurity() override;

    bool readConfiguration();
    // The three input contexts and the monoflop, which looks up its clock outputs.
    bool createComponents();
    void initialize(SYMI::CConfirmationTokenPtr token);
    // Ends the polling and the trigger: the token's step is done once every part has stopped.
    void deInit(SYMI::CConfirmationTokenPtr token);
    void onFatalError();
    void onKeyStateChanged(bool pressed);
    void onInputChanged(CInputPollerContext* context, std::int32_t level);
    bool isMotorControlOn() const;

    CTriggerMonoFlop* getMonoFlop() const { return m_monoFlop.get(); }
    std::int32_t getTimeOutUSS() const { return m_timeOutUSS; }
    std::uint32_t getTimeWaitCtlMs() const { return m_timeWaitCtlMs; }
    std::int32_t getWaitRetriggerMs() const { return m_waitRetriggerMs; }
    std::uint32_t getTimeOutMonoFlopMs() const { return m_timeOutMonoFlopMs; }

    void receive(const USSI::CMsgUSSSet& message) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 0; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void handle(std::int16_t id);
    void report(bool active);
    void reportActive() { report(true); }
    void reportInactive() { report(false); }
    void startTrigger();
    void stopTrigger();
    void startPolling();
    // The states' timers and the failure trace.
    void startWaitCtl();
    void cancelWaitCtl();
    void startActiveTime();
    void startRetriggerWait();
    void cancelTriggerTimeout();
    void traceThreadFailed();

    std::uint32_t m_pollingRate = 40;
    std::int32_t m_timeOutUSS = 2000;
    std::uint32_t m_timeWaitCtlMs = 80;
    std::int32_t m_waitRetriggerMs = 500;
    std::uint32_t m_timeOutMonoFlopMs = 20;
    std::uint16_t m_objectId = 1;
    std::unique_ptr<CTriggerMonoFlop> m_monoFlop;
    std::unique_ptr<CInputPollerContext> m_footControl;
    std::unique_ptr<CInputPollerContext> m_key;
    std::unique_ptr<CInputPollerContext> m_mainMotor;
    OXF::IOxfTimeout* m_waitCtlTimeout = nullptr;
    // Shared by activate and waitRetrigger.
    OXF::IOxfTimeout* m_triggerTimeout = nullptr;
};

// Stands in for the activation key: a press of the key code counts as a key sense, a release
// as a key release.
class CUpperShaftSecurity::CFakeButton : public KICI::CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver {
public:
    CFakeButton(std::int32_t keyCode, CUpperShaftSecurity& security);
    explicit CFakeButton(CUpperShaftSecurity& security);

    void receive(const KICI::CMsgKICKeyStateChanged& message) override;

private:
    std::int32_t m_keyCode = 0;
    CUpperShaftSecurity& m_security;
};

}  // namespace USSKZ2
