// The thread-tension subsystem manager ("TTA", priority 1). For now with the duties that the
// stepper and the dynamic tension need: it makes the tension handler and the dynamic thread
// tension on its thread, has them read their configuration, and calibrates the stepper in the
// calibrate step, which is confirmed once the calibration command has finished. The thread
// handler and the tension calibration come with their own issue.
#pragma once

#include <cstdint>

#include "interfaces/TTAI/IThreadTensionAdjustmentMGR.h"

namespace TTAVX1 {

class CDynamicThreadTension;
class CTTAHandler;

class CThreadingRegulationMGR : public TTAI::IThreadTensionAdjustmentMGR {
public:
    static constexpr std::uint32_t defaultPriority = 1;

    CThreadingRegulationMGR();
    ~CThreadingRegulationMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override { return true; }
    // Both read their configuration whatever the other's result.
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr) override {}
    void doCalibrate(TokenPtr token) override;
    // The dynamic tension goes with the handler it sets, both on the manager's thread.
    void doTerminate() override;

    CTTAHandler* getHandler() const { return m_handler; }
    CDynamicThreadTension* getDynamicThreadTension() const { return m_dynamic; }

private:
    void deleteMembers();

    CDynamicThreadTension* m_dynamic = nullptr;
    CTTAHandler* m_handler = nullptr;
};

}  // namespace TTAVX1
