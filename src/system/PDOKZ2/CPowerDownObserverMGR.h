// The subsystem manager of the power-down observer ("PDO"): it creates the observer on its own
// thread and takes it through the steps: hooked to its input in the initialise step, armed in
// the start step, de-initialised in the prepare-terminate step, deleted in the terminate step.
#pragma once

#include "system/PDOI/IPowerDownObserverMGR.h"

namespace PDOKZ2 {

class CPowerDownObserver;

class CPowerDownObserverMGR : public PDOI::IPowerDownObserverMGR {
public:
    static constexpr std::uint32_t defaultPriority = 0;

    CPowerDownObserverMGR();
    ~CPowerDownObserverMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }
    bool isShareable() const override { return false; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doStart() override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;

    PDOI::IPowerDownObserver* getPowerDownObserver() override;

private:
    CPowerDownObserver* m_observer = nullptr;
};

}  // namespace PDOKZ2
