// The lower-thread observer's manager interface ("LTO") and the observer it hands out.
#pragma once

#include "system/SYMI/TManagerInterface.h"

namespace LTOI {

class ILowerThreadObserver {
public:
    virtual ~ILowerThreadObserver() = default;
    // Has no effect in the observer.
    virtual void observe() = 0;
};

class ILowerThreadObserverMGR : public SYMI::TManagerInterface<ILowerThreadObserverMGR> {
public:
    static constexpr const char* code = "LTO";

    // The observer, or null before it exists.
    virtual ILowerThreadObserver* getLowerThreadObserver() = 0;
};

}  // namespace LTOI
