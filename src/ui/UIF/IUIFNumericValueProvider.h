// A counted source of a number, which widgets format when a model has no value text.
#pragma once

#include "ui/UIF/IUIFReferenceCounted.h"

namespace UIF {

class IUIFNumericValueProvider : public IUIFReferenceCounted {
public:
    virtual float getValue() = 0;
};

}  // namespace UIF
