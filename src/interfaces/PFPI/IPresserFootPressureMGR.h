// The presser-foot pressure package's manager interface ("PFP").
#pragma once

#include "system/SYMI/TManagerInterface.h"

namespace PFPI {

class IPresserFootPressureMGR : public SYMI::TManagerInterface<IPresserFootPressureMGR> {
public:
    static constexpr const char* code = "PFP";

    // Null in the presser-foot pressure package; nothing calls it.
    virtual void* getExtension() = 0;
};

}  // namespace PFPI
