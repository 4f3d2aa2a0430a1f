// The installed languages: every file of the data root whose name holds "ui_language_", in the
// order the file listing gives them, each shown by its display name (the file name less its
// first 12 and last 4 characters, first letter upper case) and its two button pictures. The
// value is the index of the current language; setting it switches the language. Window thread.
#pragma once

#include <string>
#include <vector>

#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {

class CUIBitmapStreamFactory::CModelLanguages : public UIF::CUIFValueModel {
public:
    class CLanguagePresentationModel : public UIF::CUIFDefaultPresentationModel {
    public:
        CLanguagePresentationModel(std::string archiveName, std::string displayName);
        // "languagepressed.png" while selected, else "languagenormal.png"; null when missing.
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        UIF::IUIFTextProvider* getValueTextProvider() override;
        const std::string& getArchiveName() const { return m_archiveName; }
        const std::string& getDisplayName() const { return m_displayName; }

    private:
        std::string m_archiveName;
        std::string m_displayName;
        MMU::CRcPtr<UIF::IUIFTextProvider> m_text;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_normal;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_pressed;
    };

    ~CModelLanguages() override;

    float getMax() override;
    float getMin() override { return 0.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    float getValue() override;
    void setValue(float value) override;

    // The display name of an archive's file name (empty when the name is too short).
    static std::string displayNameOf(const std::string& fileName);

private:
    void scanLanguages();

    std::vector<CLanguagePresentationModel*> m_languages;
    std::int32_t m_currentIndex = -1;
};

}  // namespace UICUtil
