// The observer of parameters for the PC data exchange: told of a changed parameter and of an
// increment to apply.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"

namespace PARI {

class IParamObserver {
public:
    virtual ~IParamObserver() = default;
    virtual void paramChanged(const MMU::CRcPtr<CParameter>& parameter) = 0;
    virtual void paramIncrement(const MMU::CRcPtr<CParameter>& parameter) = 0;
};

}  // namespace PARI
