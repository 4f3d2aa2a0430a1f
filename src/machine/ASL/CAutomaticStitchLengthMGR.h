// The stitch regulation's subsystem manager ("ASL", priority 9). It makes and owns the
// package's three active objects on its thread: the main statechart CASL (the sensor foot's
// link, its availability and firmware update, sewing and the sensor test), the mode statechart
// CMode and, when no sewing-pattern control "SWC" is registered, the run-control link CASLUSC.
// It hands every step to them and turns each run-mode entry into their requests: the sensor
// sub-mode (49) starts the sensor test, the stitch-regulation sub-modes (5, 6, 82) enter the
// stitch regulator, the update sub-mode (104) is flagged, the thread-tension measurements (110,
// 111) stop the foot's link; the link then chooses the run control of the new sub-mode.
// The production-test run mode only stops the foot's polling.
#pragma once

#include <memory>

#include "system/SYMI/ISubSystemMGR.h"

namespace ASL {

class CASL;
class CMode;

class CAutomaticStitchLengthMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 9;

    class CASLUSC;

    CAutomaticStitchLengthMGR();
    ~CAutomaticStitchLengthMGR() override;

    // Stores the manager once (null or a second one is a failed check) and registers it with
    // the system manager.
    static void setInstance(CAutomaticStitchLengthMGR* manager);
    static CAutomaticStitchLengthMGR* getInstance();

    std::string getName() const override { return "ASL"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doCalibrate(TokenPtr token) override;
    void doStart() override;
    void doPrepareModeChange(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;
    void doEnterProductionTest(SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;

    CASL* getMainStatechart() const { return m_asl.get(); }
    CMode* getMode() const { return m_mode.get(); }
    CASLUSC* getRunControlLink() const { return m_usc.get(); }

private:
    using ISubSystemMGR::doEnterProductionTest;
    using ISubSystemMGR::doPrepareModeChange;

    std::unique_ptr<CMode> m_mode;
    std::unique_ptr<CASL> m_asl;
    std::unique_ptr<CASLUSC> m_usc;
};

}  // namespace ASL
