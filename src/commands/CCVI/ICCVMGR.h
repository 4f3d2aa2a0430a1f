// The manager interface of the condition-checking subsystem ("CCV"). Packages never call the
// manager: they talk to it through the condition messages. The program entry installs the
// one implementation with setInstance, which registers it with the system manager.
#pragma once

#include <string>

#include "system/SYMI/ISubSystemMGR.h"

namespace CCVI {

class ICCVMGR : public SYMI::ISubSystemMGR {
public:
    ~ICCVMGR() override;

    // Stores the manager once (a failed check for a second call or null) and registers it.
    static void setInstance(ICCVMGR* manager);
    // The manager, or null.
    static ICCVMGR* getInstance();

    std::string getName() const override { return "CCV"; }

protected:
    ICCVMGR() = default;
};

}  // namespace CCVI
