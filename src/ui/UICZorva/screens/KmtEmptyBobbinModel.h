// The value of the stitch-regulator screen's empty-bobbin trigger: -1 while the lower-thread
// monitor is on and the bobbin's fill level has a value at or below 0 (or its minimum, where
// that lies above 0), else 0. A fill level without a value, or not a number, is not empty.
// Window thread.
#pragma once

#include "ui/UIF/CUIFDerivedValueModels.h"

namespace UICZorva::screens {

class CKmtEmptyBobbinModel : public UIF::CUIFCombinedValueModel {
public:
    CKmtEmptyBobbinModel(UIF::CUIFValueModel* fill, UIF::CUIFValueModel* monitor) : CUIFCombinedValueModel(fill, monitor) {}

    float getValue() override;
    float getMin() override { return -1.0f; }
    float getMax() override { return 0.0f; }
};

}  // namespace UICZorva::screens
