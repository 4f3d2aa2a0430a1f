// The callback through which a confirmation token reports the end of a step: done, or failed.
// The system manager and each subsystem runner implement it.
#pragma once

namespace SYMI {

class IManagerCB {
public:
    virtual ~IManagerCB();
    // The step is done (the token's last copy has been released).
    virtual void stepDone() = 0;
    // The step cannot be carried out; the system goes into its fatal-error state.
    virtual void fatalError() = 0;
};

}  // namespace SYMI
