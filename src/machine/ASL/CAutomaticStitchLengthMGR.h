// The stitch regulation's subsystem manager ("ASL", priority 9), so far with the sensor foot
// alone: it opens the link to the foot's UARTs ("uartKmt", without which the system cannot
// start, and "uartKmt2" when it exists), loads the foot's update table, starts the link and,
// as soon as the system is initialised, initialises the foot, so that the foot runs its
// application and its versions and resolutions are published. When the update table names
// newer firmware for the foot, the manager downloads it once per run and initialises the foot
// again. Regulation, the working modes, sewing and the sensor test come with the package's
// main statechart.
#pragma once

#include <memory>

#include "machine/ASL/IKMTFootCB.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace ASL {

class CKmtFoot;

class CAutomaticStitchLengthMGR : public SYMI::ISubSystemMGR, private IKMTFootCB {
public:
    static constexpr std::uint32_t defaultPriority = 9;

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
    void onSystemInitialized() override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    CKmtFoot* getFoot() const { return m_foot.get(); }

private:
    // The initialisation's answer, on the manager's thread.
    void applicationStarted() override;
    void commandFailed() override;
    void downloadIsNecessary() override;
    // The download's answers.
    void commandDone() override;
    void commandTimeout() override { commandFailed(); }

    std::unique_ptr<CKmtFoot> m_foot;
    bool m_downloading = false;
    bool m_downloaded = false;
};

}  // namespace ASL
