// The start-up mode investigation: once the system's start-up steps are done it chooses the
// machine's first mode, once, and hands it to the mode controller as the start-up mode. It
// asks in this order: the update controller (an update in progress wants its own mode), the
// production test, the start-up keys (service, touch-screen calibration; on the PC both are the
// Ctrl key), the autorun file of the memory card; otherwise it lets the display show the
// welcome screen (bus message CMsgSystemInitialized with parameter 259 "QEL_WELCOME_TEXT") for
// 800 ms, 10 s when that text is "DEBUG", or until the display asks to go on
// (CMsgEnterInitialMode). Then it chooses stitch-regulated sewing when the sensor presser foot
// is installed (parameter 248), embroidery when an embroidery module ("EBY") is registered and
// attached, otherwise sewing.
//
//   ROOT ─┬─ Working ─┬─ StartingUp ──system initialised──▶ AutomaticUpdate
//         │           ├─ AutomaticUpdate ──not preferred──▶ ProductionTest
//         │           ├─ ProductionTest ──nothing chosen──▶ WelcomeScreen
//         │           │                 ──calibration key──▶ UICalibration
//         │           ├─ WelcomeScreen ──time-out, enter initial mode──▶ StitchRegulator
//         │           ├─ UICalibration ──enter initial mode──▶ StitchRegulator
//         │           └─ StitchRegulator (transient: the final choice)
//         └─ InvestigationDone    (every chosen mode, and the de-initialisation)
//
// Everything runs on the machine controller's thread; the answers of the update controller and
// the production test, and the end of the start-up steps, only queue events. It may be
// deleted only once the investigation is done (or never started).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableReactive.h"
#include "interfaces/AUCI/IAutomaticUpdateControllerMGR.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "machine/MAC/CSystemMode.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace VFM {
class CKeyCodeHandler;
}

namespace MAC {

class CModeController;
class CStartupKeyState;

class CStartupModeInvestigator : public OXF::OMTableReactive<CStartupModeInvestigator, TCSI::CObservableReactive>,
                                 public SRCI::IPTCPreferredModeCB,
                                 public AUCI::IAUCPreferredModeCB,
                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    enum State {
        ROOT,
        Working,
        StartingUp,
        AutomaticUpdate,
        ProductionTest,
        WelcomeScreen,
        UICalibration,
        StitchRegulator,
        InvestigationDone,
        stateCount
    };

    static constexpr std::int32_t kWelcomeText = 259;
    static constexpr std::int32_t kWelcomeMs = 800;
    static constexpr std::int32_t kDebugWelcomeMs = 10000;

    // On the machine controller's thread; a missing thread or controller is a failed check.
    // The parameter set (the machine controller's "MAC") gives the welcome text; null for none.
    CStartupModeInvestigator(CModeController* controller, PARI::CPublicParamSetPacker* parameters,
                             OXF::OMThread* thread);
    ~CStartupModeInvestigator() override;

    // Records the packages it asks; true.
    bool resolveRelations();
    // Starts the behaviour, the key-code handler and both key states; a failed start fails
    // the token.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    // The end of the start-up steps (from the change-run-mode callback, on any thread).
    void onSystemInitialized();
    // The display's request to go on from the welcome screen or the calibration.
    void enterInitialMode();
    // The prepare-terminate step: no mode is chosen any more.
    void deinitialize(const SYMI::CConfirmationTokenPtr& token);
    // Whether it waits for the end of a touch-screen calibration (then it outlives the start).
    bool isTouchCalibrationPending() const { return m_touchCalibrationPending; }

    // The answers of the production test and of the update controller (any thread).
    void setPreferredMode(std::int32_t preferred, std::int32_t subMode, std::int32_t runMode) override;
    void onPreferredMode(bool preferred, std::int32_t subMode, std::int32_t runMode) override;
    // Parameter 248.
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    // The mode of the final choice now.
    CSystemMode finalChoice() const;
    CStartupKeyState& getServiceKeyState() { return *m_serviceKey; }
    CStartupKeyState& getCalibrationKeyState() { return *m_calibrationKey; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    void requestMode(const CSystemMode& mode);
    void deinitializeKeyStates(const SYMI::CConfirmationTokenPtr& token);
    std::string welcomeText() const;
    void showWelcome();
    void askUpdateController();
    void askProductionTest();

    // The statechart's actions and guards.
    void startWelcomeTimeout();
    void cancelWelcomeTimeout();
    void endCalibrationWait() { m_touchCalibrationPending = false; }
    void endKeyStates();
    void endKeyStatesWithToken();
    void requestUpdateMode();
    void requestTestMode();
    void requestServiceIdle();
    void requestCalibration();
    void requestFinalChoice() { requestMode(finalChoice()); }
    bool isUpdateDeclined() const;
    bool isTestPreferred() const;
    bool isServiceKeyPressed() const;
    bool isCalibrationKeyPressed() const;
    // Applies the autorun file of the memory card; true when it named a start-up mode.
    bool appliesAutorun();

    bool m_touchCalibrationPending = false;
    bool m_sensorFootInstalled = false;
    bool m_started = false;
    std::int32_t m_welcomeMs = kWelcomeMs;
    std::unique_ptr<VFM::CKeyCodeHandler> m_handler;
    CModeController* m_controller;
    PARI::CPublicParamSetPacker* m_parameters;
    std::unique_ptr<CStartupKeyState> m_serviceKey;
    std::unique_ptr<CStartupKeyState> m_calibrationKey;
    OXF::IOxfTimeout* m_welcomeTimeout = nullptr;
};

}  // namespace MAC
