// The update controller's subsystem manager ("AUC", priority 20): it makes the one update
// controller on its own thread and hands it every step of the system manager.
#pragma once

#include <cstdint>
#include <memory>

#include "interfaces/AUCI/IAutomaticUpdateControllerMGR.h"

namespace AUC {

class CAutomaticUpdateController;

class CAutomaticUpdateControllerMGR : public AUCI::IAutomaticUpdateControllerMGR {
public:
    static constexpr std::uint32_t defaultPriority = 20;

    CAutomaticUpdateControllerMGR();
    ~CAutomaticUpdateControllerMGR() override;

    AUCI::IAutomaticUpdateController* getAutomaticUpdateController() override;
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    using ISubSystemMGR::doPrepareModeChange;
    void doPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doStart() override;
    void doTerminate() override;

    CAutomaticUpdateController* getController() const { return m_controller.get(); }

private:
    std::unique_ptr<CAutomaticUpdateController> m_controller;
};

}  // namespace AUC
