// The thread-tension package's manager interface ("TTA"); it adds nothing to a subsystem
// manager.
#pragma once

#include "system/SYMI/TManagerInterface.h"

namespace TTAI {

class IThreadTensionAdjustmentMGR : public SYMI::TManagerInterface<IThreadTensionAdjustmentMGR> {
public:
    static constexpr const char* code = "TTA";
};

}  // namespace TTAI
