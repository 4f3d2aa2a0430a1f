/*
 * Works out the trigger afresh from its two source models on each call and stores nothing. The
 * guards run first, so a missing model, a monitor at 0 or an empty parameter gives 0.
 */
#include "ui/UICZorva/screens/KmtEmptyBobbinModel.h"

#include <algorithm>

#include "ui/UICI/CUIParamAdapter.h"

namespace UICZorva::screens {

namespace {

// A parameter's model without a value has no fill level to go by.
bool hasValue(UIF::CUIFValueModel* model)
{
    auto* adapter = dynamic_cast<UICI::CUIParamAdapter*>(model);
    if (!adapter) return true;
    const MMU::CRcPtrConst<PARI::CParameter>& parameter = adapter->getParameter();
    const PARI::CVariant* value = parameter.isNull() ? nullptr : parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && !value->isEmpty();
}

}  // namespace

float CKmtEmptyBobbinModel::getValue()
{
    UIF::CUIFValueModel* fill = a();
    UIF::CUIFValueModel* monitor = b();
    if (!fill || !monitor || monitor->getValue() == 0.0f || !hasValue(fill)) return 0.0f;
    const float level = fill->getValue();
    // With a minimum of -5 the limit is 0, with 10 it is 10; a NaN level fails the comparison.
    return level <= std::max(0.0f, fill->getMin()) ? -1.0f : 0.0f;
}

}  // namespace UICZorva::screens
