// The key input control's manager interface ("KIC"), installed once by the key input control.
#pragma once

#include "system/SYMI/TManagerInterface.h"

namespace KICI {

// The handle of the key input control object.
class IKeyInputControl {
public:
    virtual ~IKeyInputControl() = default;
};

class IKeyInputControlMGR : public SYMI::TManagerInterface<IKeyInputControlMGR> {
public:
    static constexpr const char* code = "KIC";

    // Null while the implementation has no key input control object.
    virtual IKeyInputControl* getKeyInputControl() = 0;
};

}  // namespace KICI
