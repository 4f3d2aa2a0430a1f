// Whether the embroidery module may be calibrated now: one process-wide flag (true at start)
// shown as the enabled flag of one presentation model. The flag is atomic, as the embroidery
// control writes it on its thread while the setup and service windows read it on theirs;
// setAllowed notifies the model's observers on the caller's thread. Counting does nothing, so
// no widget deletes the model; it goes at the exit of the process.
#pragma once

#include "ui/UIF/CUIFDefaultPresentationModel.h"

namespace UICEby {

class CModelCalibrateAllowed : public UIF::CUIFDefaultPresentationModel {
public:
    static CModelCalibrateAllowed* getInstance();
    static void setAllowed(bool allowed);
    static bool isAllowed();

    bool isEnabled() override { return isAllowed(); }
    void addRef() override {}
    void release() override {}

private:
    CModelCalibrateAllowed() = default;
};

}  // namespace UICEby
