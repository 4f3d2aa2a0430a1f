// The presser-foot warning: 2 when the upper feed is on (325) and the attached foot has none
// (357), else 1 when the foot is not recognised (369) and warnings are wanted (178 above 0),
// else 0. Active from 2 on, selected at 1. Window thread.
#pragma once

#include <cstdint>

#include "ui/UICI/IUIThing.h"
#include "ui/UICSew/SewModelBinding.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSew {

class CUICSewModelPresserFootWarning : public UICI::IUIThing, public UIF::CUIFModelCB, public UIF::CUIFValueModel {
public:
    // A failed check without parameters.
    explicit CUICSewModelPresserFootWarning(UICI::CUIParameters* parameters);
    ~CUICSewModelPresserFootWarning() override;

    bool create() override;
    void terminate() override;
    float getValue() override { return float(m_warning); }
    float getMax() override { return 2.0f; }
    float getMin() override { return 0.0f; }
    bool isActive() override { return m_warning > 1; }
    bool isSelected() override { return m_warning == 1; }
    void onModelChanged() override;

private:
    void computeWarning();
    void unbindAll();

    UICI::CUIParameters* m_parameters;
    std::int32_t m_warning = 0;
    CSewAdapterBinding m_recognized;
    CSewAdapterBinding m_level;
    CSewAdapterBinding m_footUpperFeed;
    CSewAdapterBinding m_upperFeedOn;
};

}  // namespace UICSew
