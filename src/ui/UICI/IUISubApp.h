// The base of every sub-application of the display (sewing, setup, service, ...): a reactive
// bus handler and a thing of the main application's tree. The main application records the run
// mode and sub-mode it activates it for, initialises it when its run mode is entered,
// deinitialises it when another takes over, sets it aside while setup runs (onEnterSetup; it
// stays in its state and keeps its bus subscription) and resumes it afterwards (onExitSetup),
// and tells it the recorded modes each time a run mode starts (onSystemModeChanged). Its widgets
// reach the machine's parameters through its own parameter set (getParameters).
//
// Made on the window thread (its parameter set receives there).
#pragma once

#include <cstdint>
#include <memory>

#include "parameters/PARI/CReadParamSet.h"
#include "ui/UICI/IUIReactive.h"

namespace UICI {

class CUIParameters;

class IUISubApp : public IUIReactiveAndMsgHandler {
public:
    explicit IUISubApp(OXF::OMThread* thread);
    ~IUISubApp() override;

    // Queue evUICIEnterSetup and evUICIExitSetup; any thread.
    void enterSetup();
    void exitSetup();

    std::int32_t getRunMode() const { return m_runMode; }
    void setRunMode(std::int32_t runMode) { m_runMode = runMode; }
    std::int32_t getSubMode() const { return m_subMode; }
    void setSubMode(std::int32_t subMode) { m_subMode = subMode; }
    CUIParameters* getParameters() { return m_parameters.get(); }
    PARI::CReadParamSet& getParameterSet() { return m_parameterSet; }

    virtual void onEnterSetup() {}
    virtual void onExitSetup() {}
    // Nothing to prepare: the token is released at once.
    virtual void prepareModeChange(CUIConfirmationTokenPtr token);
    virtual void onSystemModeChanged(std::int32_t runMode, std::int32_t subMode);

private:
    static const CUIReactiveRows& chartRows();

    PARI::CReadParamSet m_parameterSet;
    std::int32_t m_runMode = 0;
    std::int32_t m_subMode = 0;
    std::unique_ptr<CUIParameters> m_parameters;
};

}  // namespace UICI
