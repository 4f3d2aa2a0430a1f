// A provider of a fixed text. Without the copy flag it keeps the pointer it is given (the text
// must outlive it, as literals and buffers of their owners do, and it shows the buffer's contents
// at each reading); with it, an own copy, or null for an empty text.
//
// CUIFSimpleTextPresentationModel is a presentation model whose value text is such a provider;
// its text never changes and it never notifies.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UIF {

class CUIFSimpleTextProvider : public IUIFTextProvider {
public:
    CUIFSimpleTextProvider(const char* text, bool copy);
    ~CUIFSimpleTextProvider() override;
    CUIFSimpleTextProvider(const CUIFSimpleTextProvider&) = delete;
    CUIFSimpleTextProvider& operator=(const CUIFSimpleTextProvider&) = delete;

    const char* getText() override { return m_text; }

private:
    const char* m_text = nullptr;
    bool m_ownCopy = false;
};

class CUIFSimpleTextPresentationModel : public CUIFPresentationModel {
public:
    CUIFSimpleTextPresentationModel(const char* text, bool copy);

    IUIFTextProvider* getValueTextProvider() override { return m_provider.get(); }

private:
    MMU::CRcPtr<CUIFSimpleTextProvider> m_provider;
};

}  // namespace UIF
