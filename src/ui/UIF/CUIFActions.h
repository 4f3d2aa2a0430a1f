// The framework's two actions that move numbers between value models: one sets a fixed value
// (page switching), the other copies a source's current value at the moment it runs. Both hold
// their models; without them they do nothing.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFActionCB.h"

namespace UIF {

class CUIFActionSelectValue : public IUIFActionCB {
public:
    CUIFActionSelectValue(CUIFValueModel* target, float value) : m_target(target), m_value(value) {}

    void execute(PegThing* source) override;

private:
    MMU::CRcPtr<CUIFValueModel> m_target;
    float m_value;
};

class CUIFActionSelectValueFromModel : public IUIFActionCB {
public:
    CUIFActionSelectValueFromModel(CUIFValueModel* target, CUIFValueModel* source) : m_target(target), m_source(source) {}

    void execute(PegThing* source) override;

private:
    MMU::CRcPtr<CUIFValueModel> m_target;
    MMU::CRcPtr<CUIFValueModel> m_source;
};

}  // namespace UIF
