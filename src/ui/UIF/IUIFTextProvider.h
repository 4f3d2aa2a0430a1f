// A counted source of a text: getText answers a zero-terminated text, or null when there is none.
#pragma once

#include "ui/UIF/IUIFReferenceCounted.h"

namespace UIF {

class IUIFTextProvider : public IUIFReferenceCounted {
public:
    virtual const char* getText() = 0;
};

}  // namespace UIF
