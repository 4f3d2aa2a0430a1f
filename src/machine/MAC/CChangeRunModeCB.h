// The mode master as the system manager sees it: registered by the mode controller at the
// initialise step and passed with every change request. It only queues events: the end of the
// start-up steps goes to the start-up investigation while one is attached, every entered run
// mode to the mode controller. The system manager never refuses a request of this mode master
// (the controller asks only while no change runs), so a refusal is a failed check.
#pragma once

#include <atomic>

#include "system/SYMI/IChangeRunModeCB.h"

namespace MAC {

class CModeController;
class CStartupModeInvestigator;

class CChangeRunModeCB : public SYMI::IChangeRunModeCB {
public:
    // Stores itself in the controller as its mode master (null is a failed check).
    explicit CChangeRunModeCB(CModeController* controller);
    // Clears that entry again.
    ~CChangeRunModeCB() override;
    CChangeRunModeCB(const CChangeRunModeCB&) = delete;
    CChangeRunModeCB& operator=(const CChangeRunModeCB&) = delete;

    void onChangeRefused() override;
    void onInitializationDone() override;
    void onRunModeSet(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode) override;

    // Null detaches it.
    void setStartupInvestigator(CStartupModeInvestigator* investigator) { m_investigator.store(investigator); }

private:
    CModeController* m_controller;
    std::atomic<CStartupModeInvestigator*> m_investigator{nullptr};
};

}  // namespace MAC
