// The subsystem manager of the presser-foot pressure ("PFP", priority 22): it makes the
// pressure object on its thread and takes it through the system manager's steps, and deletes
// it at the end.
#pragma once

#include <memory>

#include "interfaces/PFPI/IPresserFootPressureMGR.h"

namespace PFPVX1 {

class CPresserFootPressure;

class CPresserFootPressureMGR : public PFPI::IPresserFootPressureMGR {
public:
    static constexpr std::uint32_t defaultPriority = 22;

    CPresserFootPressureMGR();
    ~CPresserFootPressureMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }
    std::uint32_t getStackSize() const override { return 0; }
    bool isShareable() const override { return false; }
    bool runsOnWindowThread() const override { return false; }
    void* getExtension() override { return nullptr; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doCalibrate(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    CPresserFootPressure* getPressure() const { return m_pressure.get(); }

private:
    std::unique_ptr<CPresserFootPressure> m_pressure;
};

}  // namespace PFPVX1
