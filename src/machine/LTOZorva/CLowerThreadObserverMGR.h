// The subsystem manager of the lower-thread observer ("LTO", shareable, priority 15): it makes
// the observer and the public parameter set "LTO" on its thread, loads the set, starts the
// observer, makes it operational at every run-mode entry and ends it at prepare-terminate.
#pragma once

#include <memory>

#include "interfaces/LTOI/ILowerThreadObserverMGR.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace LTOZorva {

class CLowerThreadObserver;

class CLowerThreadObserverMGR : public LTOI::ILowerThreadObserverMGR {
public:
    static constexpr std::uint32_t defaultPriority = 15;
    static constexpr const char* kParameterSet = "LTO";

    CLowerThreadObserverMGR();
    ~CLowerThreadObserverMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }
    bool isShareable() const override { return true; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    LTOI::ILowerThreadObserver* getLowerThreadObserver() override;
    CLowerThreadObserver* getObserver() const { return m_observer.get(); }
    PARI::CPublicParamSetPacker* getParameterSet() const { return m_parameters.get(); }

private:
    std::unique_ptr<CLowerThreadObserver> m_observer;
    std::unique_ptr<PARI::CPublicParamSetPacker> m_parameters;
};

}  // namespace LTOZorva
