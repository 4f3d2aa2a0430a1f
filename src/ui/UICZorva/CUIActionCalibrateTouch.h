// The touch-calibration action of the setup and service screens, in its least form until issue
// J4 (touch calibration) replaces it: a thing of its sub-application (create takes a reference,
// terminate gives it back) that keeps its parameter set and whether run mode 5 started it.
// Running it only says in the trace that the calibration is not there yet. Window thread.
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICI {
class CUIParameters;
}

namespace UICZorva {

class CUIActionCalibrateTouch : public UICI::IUIAction, public UICI::IUIThing {
public:
    bool create() override;
    void terminate() override;

    // Not owned.
    void setParameters(UICI::CUIParameters* parameters) { m_parameters = parameters; }
    UICI::CUIParameters* getParameters() const { return m_parameters; }
    void setStartedByRunMode() { m_startedByRunMode = true; }
    bool isStartedByRunMode() const { return m_startedByRunMode; }

    using IUIAction::execute;
    void execute(float value) override;

private:
    UICI::CUIParameters* m_parameters = nullptr;
    bool m_startedByRunMode = false;
};

}  // namespace UICZorva
