// The stitch length as a text with two decimals ("1.50") from 216 (SEW_SCALE_Y) and the maximum
// of 227 (SEW_SCALE_MEASURE_Y). getInstance: the one instance, null when there is none. Window
// thread.
#pragma once

#include "ui/UICI/IUIThing.h"
#include "ui/UICSew/SewModelBinding.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICSew {

class CUICSewModelStitchLength : public UICI::IUIThing, public UIF::CUIFSimpleTextPresentationModel, public UIF::CUIFModelCB {
public:
    // A failed check without parameters.
    explicit CUICSewModelStitchLength(UICI::CUIParameters* parameters);
    ~CUICSewModelStitchLength() override;

    static CUICSewModelStitchLength* getInstance() { return s_instance; }

    bool create() override;
    void terminate() override;
    bool isActive() override { return m_scale.get() != nullptr && m_scale.get()->isActive(); }
    bool isSelected() override { return m_scale.get() != nullptr && m_scale.get()->isSelected(); }
    void onModelChanged() override;
    const char* getText() const { return m_text; }

private:
    void computeText();

    UICI::CUIParameters* m_parameters;
    char m_text[20] = {};
    CSewAdapterBinding m_scale;
    CSewAdapterBinding m_measure;
    static inline CUICSewModelStitchLength* s_instance = nullptr;
};

}  // namespace UICSew
