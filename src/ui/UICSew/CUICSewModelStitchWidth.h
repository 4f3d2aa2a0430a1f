// The stitch width: value = 215 (SEW_SCALE_X) times the width range (CModelScaleX: 5.5, 9 or 11
// mm, from the machine's sideways range 196 and the presser foot's range 359), and as a text
// with one decimal ("4.5"). getInstance: the one instance, null when there is none. Window
// thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UICSew/SewModelBinding.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICSew {

class CUICSewModelStitchWidth : public UICI::IUIThing, public UIF::CUIFModelCB, public UIF::CUIFValueModel {
public:
    class CModelScaleX : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
    public:
        // A failed check without parameters.
        explicit CModelScaleX(UICI::CUIParameters* parameters);
        ~CModelScaleX() override;
        float getValue() override;
        float getMax() override { return m_machineRange; }
        float getMin() override { return 0.0f; }
        void onModelChanged() override;

    private:
        void computeMachineRange();

        float m_machineRange = 5.5f;
        CSewAdapterBinding m_footRange;
        CSewAdapterBinding m_machine;
    };

    // A failed check without parameters.
    explicit CUICSewModelStitchWidth(UICI::CUIParameters* parameters);
    ~CUICSewModelStitchWidth() override;

    static CUICSewModelStitchWidth* getInstance() { return s_instance; }

    bool create() override;
    void terminate() override;
    float getValue() override;
    float getMax() override;
    float getMin() override { return 0.0f; }
    float getDefault() override;
    bool isActive() override { return m_scale.get() != nullptr && m_scale.get()->isActive(); }
    bool isSelected() override { return m_scale.get() != nullptr && m_scale.get()->isSelected(); }
    bool isVisible() override { return m_scale.get() != nullptr && m_scale.get()->isVisible(); }
    UIF::IUIFTextProvider* getValueTextProvider() override;
    void onModelChanged() override;
    const char* getText() const { return m_text; }
    CModelScaleX* getRange() const { return m_range.get(); }

private:
    void computeText();

    UICI::CUIParameters* m_parameters;
    char m_text[20] = {};
    MMU::CRcPtr<CModelScaleX> m_range;
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_textProvider;
    CSewAdapterBinding m_scale;
    static inline CUICSewModelStitchWidth* s_instance = nullptr;
};

}  // namespace UICSew
