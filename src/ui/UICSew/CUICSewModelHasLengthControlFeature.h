// Whether the machine offers stitch-length control: 1 once 82 has a value; a change of 123 only
// re-notifies. Window thread.
#pragma once

#include "ui/UICI/IUIThing.h"
#include "ui/UICSew/SewModelBinding.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSew {

class CUICSewModelHasLengthControlFeature : public UICI::IUIThing, public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    // A failed check without parameters.
    explicit CUICSewModelHasLengthControlFeature(UICI::CUIParameters* parameters);
    ~CUICSewModelHasLengthControlFeature() override;

    bool create() override;
    void terminate() override;
    float getValue() override { return m_mode.visible() ? 1.0f : 0.0f; }
    float getMax() override { return 1.0f; }
    float getMin() override { return 0.0f; }
    void onModelChanged() override { notifyAll(); }

private:
    UICI::CUIParameters* m_parameters;
    CSewAdapterBinding m_mode;
    CSewAdapterBinding m_counter;
};

}  // namespace UICSew
