// The mode controller: the machine controller's IMachineController and the statechart behind
// the system's mode master. It takes mode requests from messages, scripts, the bus client and
// the start-up investigation, refuses them while mode changes are locked, while a change is in
// progress or while the main motor runs, and carries every accepted change out with the system
// manager: it makes the drive refuse a motor start (CMsgUMSDisableStart), asks the system
// manager to switch, announces the entered mode (CMsgMACSystemModeChanged) and lifts the start
// block. A refused request is answered with CMsgMACRequestedSystemModeNotSet. Requests are
// never queued for later.
//
//   ROOT ─┬─ working ─┬─ setInitialMode ─┬─ wait ──initial mode 5──▶ chageToUICalibration
//         │           │                  ├─ chageToUICalibration ──done──▶ UICalibrationActive
//         │           │                  └─ UICalibrationActive
//         │           │   setInitialMode ──initial mode──▶ ChangingMode
//         │           ├─ InMode ──request──▶ OkForModeChange ──start blocked──▶ ChangingMode
//         │           │         ──terminate──▶ OkForTermination ──start blocked──▶ Terminate
//         │           ├─ OkForModeChange ──motor running──▶ InMode
//         │           ├─ ChangingMode ──done──▶ InMode
//         │           └─ OkForTermination ──motor running──▶ InMode
//         └─ Terminate
//
// Mode numbers that come from outside are checked first: a run mode the system manager cannot
// enter (7 and anything outside 0 to 8) or a sub-mode outside 0 to 169 is refused with an Error
// and not-set before any table is consulted. Everything runs on the machine controller's thread.
#pragma once

#include <cstdint>

#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableReactive.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/IMachineController.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "machine/MAC/CModeChangeRestrictor.h"
#include "machine/MAC/CPreviousModeStack.h"
#include "machine/MAC/CSystemMode.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "system/SYMI/CConfirmationToken.h"

namespace SYMI {
class IChangeRunModeCB;
}

namespace MAC {

class CModeController : public MACI::IMachineController,
                        public OXF::OMTableReactive<CModeController, TCSI::CObservableReactive>,
                        public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeReceiver,
                        public MACI::CMsgMACChangeToPreviousSystemMode::CMsgMACChangeToPreviousSystemModeReceiver,
                        public MACI::CMsgMACLockSystemMode::CMsgMACLockSystemModeReceiver,
                        public MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeReceiver,
                        public UMSI::CMsgUMSDisableStartResult::CMsgUMSDisableStartResultReceiver,
                        public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                        public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender,
                        public MACI::CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetSender,
                        public UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender {
public:
    enum State {
        ROOT,
        working,
        setInitialMode,
        wait,
        chageToUICalibration,
        UICalibrationActive,
        InMode,
        OkForModeChange,
        ChangingMode,
        OkForTermination,
        Terminate,
        stateCount
    };

    static constexpr std::int32_t kPresserFootInstalled = 248;

    // On the machine controller's thread (null is a failed check).
    explicit CModeController(OXF::OMThread* thread);
    // Only once in Terminate (or never started); a failed check otherwise.
    ~CModeController() override;

    // IMachineController.
    void allowChangeRunMode(bool allow) override;
    void changeToEmbroidery() override { changeSystemMode(1, 0); }
    void changeToPreviousMode() override;
    void changeToPreviousRunMode() override;
    void changeToProductionTest(std::int32_t subMode) override { changeSystemMode(4, subMode); }
    void changeToService(std::int32_t subMode) override { changeSystemMode(2, subMode); }
    void changeToSetup(std::int32_t subMode) override { changeSystemMode(3, subMode); }
    void changeToSewing() override { changeSystemMode(0, 0); }
    void changeToStitchRegulator(std::int32_t subMode) override { changeSystemMode(6, subMode); }
    void changeToUICalibration() override { changeSystemMode(5, 0); }
    void terminate() override;

    // The common request filter of every direct request. The stitch regulator without a
    // sub-mode is its last sub-mode, or Sewing while the sensor foot is reported absent.
    void changeSystemMode(std::int32_t runMode, std::int32_t subMode);
    // The start-up mode, chosen by the investigation.
    void requestInitialMode(std::int32_t runMode, std::int32_t subMode);

    // The initialise step: registers the mode-master callback with the system manager and
    // starts the statechart; a failed start fails the token.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    // The white list's part of the manager's steps.
    bool resolveRelations() { return m_whiteList.resolveRelations(); }
    bool readConfiguration() { return m_whiteList.load(); }
    // The system ends without the controller having asked for it (a signal, a fatal error):
    // the statechart goes to Terminate without asking the system manager again.
    void onSystemEnding();

    // Set by the callback itself (null clears it).
    void setModeMaster(SYMI::IChangeRunModeCB* master) { m_modeMaster = master; }
    SYMI::IChangeRunModeCB* getModeMaster() const { return m_modeMaster; }

    // Messages.
    void receive(const MACI::CMsgMACChangeSystemMode& message) override;
    void receive(const MACI::CMsgMACChangeToPreviousSystemMode& message) override;
    void receive(const MACI::CMsgMACLockSystemMode& message) override;
    void receive(const MACI::CMsgMACUnlockAndChangeToPreviousSystemMode& message) override;
    void receive(const UMSI::CMsgUMSDisableStartResult& message) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    // On the controller's thread.
    using OMTableReactive::isIn;
    CSystemMode getCurrentMode() const { return m_current; }
    std::int32_t getPendingDisallows() const { return m_pendingDisallows; }
    const CPreviousModeStack& getPreviousModes() const { return m_previous; }
    const CModeChangeRestrictor& getWhiteList() const { return m_whiteList; }

    // The sub-mode 5 or 6 of the last accepted request (0 at start), for all controllers.
    static std::int32_t getLastStitchRegulatorSubMode();
    static void resetLastStitchRegulatorSubMode();

private:
    struct CChart;

    // A request to go back, refused while locked ("Mode" or "RunMode" in the Warning).
    template <class Event>
    void requestBack(const char* what);
    bool checkEnterable(const CSystemMode& mode);
    void refuse(const CSystemMode& mode);
    void announce(const CSystemMode& mode);
    void warn(const std::string& text) const;
    void restrictStart();
    void liftStartRestriction();
    void switchMode();
    void applyPresserFootRule();
    // Parameter 248 was last published false.
    static bool isFootKnownAbsent();
    void takePreviousRunMode();

    // The statechart's actions and guards.
    CSystemMode requestedMode() const;
    void takeRequestedMode() { m_current = requestedMode(); }
    void pushAndTakeRequestedMode();
    void takePreviousMode();
    void refuseRequestedMode() { refuse(requestedMode()); }
    void refuseNoMode() { refuse(kNoSystemMode); }
    void refuseNotAllowed();
    void announceRequestedMode() { announce(requestedMode()); }
    void announceCurrentMode() { announce(m_current); }
    void warnNoPreviousMode();
    void warnRunModeInProgress();
    void warnPreviousRunModeInProgress();
    void warnPreviousModeInProgress();
    void warnCannotTerminate();
    void cancelChange();
    void clearBackRequest() { m_backRequest = false; }
    void restrictStartUnlessEnding();
    void endSystemUnlessEnding();
    bool isCalibrationRequest() const { return requestedMode().runMode == 5; }
    bool hasNoPreviousMode() const { return m_previous.empty(); }
    bool isCurrentModeRequested() const { return requestedMode() == m_current; }
    bool isChangeAllowed() const;

    CSystemMode m_current;
    CSystemMode m_beforeChange;
    std::int32_t m_pendingDisallows = 0;
    bool m_backRequest = false;
    bool m_started = false;
    bool m_systemEnding = false;
    // The serial of the disable whose answer is awaited; 0 for none.
    std::uint32_t m_awaitedDisable = 0;
    SYMI::IChangeRunModeCB* m_modeMaster = nullptr;
    CPreviousModeStack m_previous;
    CModeChangeRestrictor m_whiteList;
};

}  // namespace MAC
