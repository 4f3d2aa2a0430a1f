// The thread-tension subsystem manager ("TTA", priority 1): it makes the tension handler, the
// dynamic thread tension, the thread handler and the tension calibration on its thread, has
// them read their configuration (a calibration whose configuration does not load is dropped:
// the calibration sub-mode then has no regulator), calibrates the stepper and loads the current
// thread in the calibrate step, which is confirmed once the calibration command has finished,
// and prepares the calibration's regulator in the start step.
#pragma once

#include <cstdint>

#include "interfaces/TTAI/IThreadTensionAdjustmentMGR.h"

namespace TTAVX1 {

class CDynamicThreadTension;
class CTTAHandler;
class CTensionCalibration;
class CThreadHandler;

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
    void doStart() override;
    // The handler with the dynamic tension that sets it, and the thread handler; the
    // calibration stays.
    void doTerminate() override;

    CTTAHandler* getHandler() const { return m_handler; }
    CDynamicThreadTension* getDynamicThreadTension() const { return m_dynamic; }
    CThreadHandler* getThreadHandler() const { return m_threadHandler; }
    CTensionCalibration* getTensionCalibration() const { return m_calibration; }

private:
    void deleteHandlers();

    CDynamicThreadTension* m_dynamic = nullptr;
    CTTAHandler* m_handler = nullptr;
    CTensionCalibration* m_calibration = nullptr;
    CThreadHandler* m_threadHandler = nullptr;
};

}  // namespace TTAVX1
