// The formatted text of a value model: the source's value rounded to the step (as
// snapToStep) and written with a format of one conversion ("%.0f KB"); recomputed at
// construction and at every change of the source, then the observers are told. Texts longer
// than the 60-character buffer are cut. The format is borrowed (literals), not copied.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UIF {

class CUIFNumericTextPresentationModel : public CUIFPresentationModel, public CUIFModelCB {
public:
    static constexpr std::size_t kTextSize = 60;

    // A failed check without a source or a format.
    CUIFNumericTextPresentationModel(CUIFValueModel* source, const char* format, float step);
    ~CUIFNumericTextPresentationModel() override;

    IUIFTextProvider* getValueTextProvider() override { return m_provider.get(); }
    bool isActive() override { return m_source->isActive(); }
    bool isEnabled() override { return m_source->isEnabled(); }
    bool isSelected() override { return m_source->isSelected(); }
    bool isVisible() override { return m_source->isVisible(); }
    void onModelChanged() override;

    const char* getText() const { return m_text; }

private:
    void updateText();

    MMU::CRcPtr<CUIFValueModel> m_source;
    const char* m_format;
    float m_step;
    char m_text[kTextSize] = {};
    MMU::CRcPtr<CUIFSimpleTextProvider> m_provider;
};

}  // namespace UIF
