// The power-down observer's subsystem manager ("PDO") as the packages see it. The program
// entry installs it with setInstance; packages reach the observer through
// getPowerDownObserver once the manager has created it (from the create step to the terminate
// step).
#pragma once

#include "system/SYMI/ISubSystemMGR.h"

namespace PDOI {

class IPowerDownObserver;

class IPowerDownObserverMGR : public SYMI::ISubSystemMGR {
public:
    // Forgets the manager when it is the installed one.
    ~IPowerDownObserverMGR() override;

    // Stores the manager once (a second call or null is a failed check) and registers it with
    // the system manager.
    static void setInstance(IPowerDownObserverMGR* manager);
    // The installed manager, or null; records the relation while relations are resolved.
    static IPowerDownObserverMGR* getInstance();

    std::string getName() const override { return "PDO"; }

    // Null before the create step and after the terminate step.
    virtual IPowerDownObserver* getPowerDownObserver() = 0;

protected:
    IPowerDownObserverMGR() = default;
};

}  // namespace PDOI
