// Which segment feature is on: 0 none, 1 manual segment (61), 2 tapering (301, wins). Setting 0
// dismisses it until 61 or 301 is announced again. Window thread.
#pragma once

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UICSew/SewModelBinding.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSew {

class CUICSewModelIsManualSegmentFeatureActive : public UICI::IUIThing,
                                                 public UIF::CUIFValueModel,
                                                 public UIF::CUIFModelCB,
                                                 public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver {
public:
    // A failed check without parameters.
    explicit CUICSewModelIsManualSegmentFeatureActive(UICI::CUIParameters* parameters);
    ~CUICSewModelIsManualSegmentFeatureActive() override;

    bool create() override;
    void terminate() override;
    float getValue() override;
    float getMax() override { return 2.0f; }
    float getMin() override { return 0.0f; }
    void setValue(float value) override;
    void onModelChanged() override { notifyAll(); }
    void receive(const PARI::CMsgPARParameterChanged& message) override;

private:
    UICI::CUIParameters* m_parameters;
    bool m_dismissed = false;
    CSewAdapterBinding m_manual;
    CSewAdapterBinding m_tapering;
};

}  // namespace UICSew
