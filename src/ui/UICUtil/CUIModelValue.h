// A plain value model (range 0 to 1) that a UI application holds as a thing: create takes a
// reference to it, terminate gives it back, so it lives at least as long as the application.
#pragma once

#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIModelValue : public UICI::IUIThing, public UIF::CUIFDefaultValueModel {
public:
    using CUIFDefaultValueModel::CUIFDefaultValueModel;

    bool create() override;
    void terminate() override;
};

}  // namespace UICUtil
