// The start-up mode investigation: once the system's start-up steps are done it chooses the
// machine's first mode and hands it to the mode controller as the start-up mode. For now it
// makes only the final choice, at once: stitch-regulated sewing when the sensor presser foot is
// installed (parameter 248), embroidery when an embroidery module subsystem ("EBY") is
// registered and attached, otherwise sewing. The update controller, the start-up keys, the
// autorun file and the welcome screen come with the rest of the investigation.
#pragma once

#include "framework/OXF/OMReactive.h"
#include "machine/MAC/CSystemMode.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace MAC {

class CModeController;

class CStartupModeInvestigator : public OXF::OMReactive {
public:
    // On the machine controller's thread; a missing thread or controller is a failed check.
    CStartupModeInvestigator(CModeController* controller, PARI::CPublicParamSetPacker* parameters,
                             OXF::OMThread* thread);

    bool resolveRelations() { return true; }
    // Starts the behaviour; a failed start fails the token.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    // The end of the start-up steps (from the change-run-mode callback, on any thread).
    void onSystemInitialized();
    // The display's request to go on from the welcome screen.
    void enterInitialMode();
    // The prepare-terminate step: no mode is chosen any more.
    void deinitialize(const SYMI::CConfirmationTokenPtr& token);
    // Whether it waits for the end of a touch-screen calibration (then it outlives the start).
    bool isTouchCalibrationPending() const { return false; }

    // The mode of the final choice now.
    static CSystemMode finalChoice();

protected:
    int rootTakeEvent() override;

private:
    CModeController* m_controller;
    bool m_done = false;
};

}  // namespace MAC
