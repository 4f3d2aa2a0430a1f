/*
 * Fills a list of language items on demand from the file listing and keeps an index into it.
 * getMax and getValue start the scan, while getItemModel reads the list as it stands. A choice
 * made through setValue is passed by display name to the bitmap factory; setLanguage there stores
 * the name, clears what was held for the old language and sends a parameter. getValue looks up the
 * same parameter id as long as no index is known.
 */
#include "ui/UICUtil/CModelLanguages.h"

#include <cctype>

#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/SERI/IFileContainer.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICUtil {

namespace {

constexpr const char* kLanguageMark = "ui_language_";

}  // namespace

// The path joins archive and member with '|', as in "<archive>|languagenormal.png". The provider
// is new on each call, so the caller has to keep it; null means the entry could not be opened.
UIF::IUIFBitmapProvider* loadMemberPicture(const std::string& path)
{
    MMU::CRcPtr<FSAI::IReader> reader = SERI::IFileContainer::CFactory::getInstance().openEntry(path);
    if (reader.isNull()) return nullptr;
    auto* provider = new UIF::CUIFStreamedBitmapProvider;
    provider->setTransparentIndex(0xFFFFFF);
    provider->loadFromReader(new CUIBitmapStreamFactory::CStreamReader(reader, "png"));
    return provider;
}

CUIBitmapStreamFactory::CModelLanguages::CLanguagePresentationModel::CLanguagePresentationModel(std::string archiveName,
                                                                                               std::string displayName)
    : m_archiveName(std::move(archiveName)), m_displayName(std::move(displayName))
{
}

UIF::IUIFBitmapProvider* CUIBitmapStreamFactory::CModelLanguages::CLanguagePresentationModel::getBitmapProvider()
{
    const bool pressed = isSelected();
    // One cache per state, so switching the selection back and forth loads each picture once. A
    // failed load leaves the cache null and is tried again at the next call.
    MMU::CRcPtr<UIF::IUIFBitmapProvider>& cache = pressed ? m_pressed : m_normal;
    if (cache.isNull()) cache = loadMemberPicture(m_archiveName + (pressed ? "|languagepressed.png" : "|languagenormal.png"));
    return cache.get();
}

UIF::IUIFTextProvider* CUIBitmapStreamFactory::CModelLanguages::CLanguagePresentationModel::getValueTextProvider()
{
    if (m_text.isNull()) m_text = new UIF::CUIFSimpleTextProvider(m_displayName.c_str(), true);
    return m_text.get();
}

CUIBitmapStreamFactory::CModelLanguages::~CModelLanguages()
{
    // Gives back the reference scanLanguages took for each item; the vector holds plain pointers
    // and would not do it.
    for (CLanguagePresentationModel* language : m_languages) language->release();
}

std::string CUIBitmapStreamFactory::CModelLanguages::displayNameOf(const std::string& fileName)
{
    // The counts are cut from the ends of the name wherever the mark is; a name too short gives nothing.
    const std::size_t mark = std::char_traits<char>::length(kLanguageMark);
    // With the 12 characters of the mark, "ui_language_german.zip" has 22 characters, leaving 22 -
    // 12 - 4 = 6: "german", then "German". A name of 16 characters gives nothing, one of 17 gives
    // a single letter. The test also keeps the unsigned subtraction from wrapping and name[0] from
    // reading an empty string.
    if (fileName.size() <= mark + 4) return {};
    std::string name = fileName.substr(mark, fileName.size() - mark - 4);
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

void CUIBitmapStreamFactory::CModelLanguages::scanLanguages()
{
    // A filled list is never scanned again, so indexes stay valid for the life of the model. A
    // scan that found nothing is repeated at the next call.
    if (!m_languages.empty()) return;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return;
    MMU::CRcPtr<FSAI::IFileEnumerator> entries = files->enumerate("*");
    if (entries.isNull()) return;
    while (entries->hasNext()) {
        const std::string name = entries->next().getName();
        if (name.find(kLanguageMark) == std::string::npos) continue;
        const std::string display = displayNameOf(name);
        if (display.empty()) continue;
        auto* language = new CLanguagePresentationModel(name, display);
        language->addRef();
        m_languages.push_back(language);
    }
}

float CUIBitmapStreamFactory::CModelLanguages::getMax()
{
    scanLanguages();
    // The index of the last item: 2 for three languages, -1 for none. With -1 the maximum lies
    // below getMin, so setValue finds no value in range.
    return static_cast<float>(m_languages.size()) - 1.0f;
}

UIF::CUIFPresentationModel* CUIBitmapStreamFactory::CModelLanguages::getItemModel(float value)
{
    // Written as a negated comparison so that NaN is refused too. A fraction is cut off: 1.7 gives
    // item 1. Before the first scan the list is empty and the result is null.
    if (!(value >= 0.0f) || value >= static_cast<float>(m_languages.size())) return nullptr;
    return m_languages[static_cast<std::size_t>(value)];
}

float CUIBitmapStreamFactory::CModelLanguages::getValue()
{
    scanLanguages();
    // While the index is -1, it is sought by comparing the parameter's text with the display
    // names, case included. Without a match it stays -1 and the next call looks again.
    if (m_currentIndex == -1) {
        const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(kLanguageParameter);
        const PARI::CVariant* value = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
        if (value != nullptr) {
            const std::string text = valueText(value);
            for (std::size_t i = 0; i < m_languages.size(); ++i) {
                if (m_languages[i]->getDisplayName() == text) {
                    m_currentIndex = static_cast<std::int32_t>(i);
                    break;
                }
            }
        }
    }
    return static_cast<float>(m_currentIndex);
}

void CUIBitmapStreamFactory::CModelLanguages::setValue(float value)
{
    // Out-of-range floats are not truncated into an integer.
    m_currentIndex = value > -2147483648.0f && value < 2147483647.0f ? static_cast<std::int32_t>(value) : -1;
    notifyAll();
    // getMax also runs the scan, so the list is filled before it is indexed.
    if (value >= getMin() && value <= getMax()) {
        if (IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance()) {
            factory->setLanguage(m_languages[static_cast<std::size_t>(value)]->getDisplayName().c_str());
        }
    }
}

// ---- the language switch

UIF::CUIFValueModel* CUIBitmapStreamFactory::createModelLanguages()
{
    return new CModelLanguages;
}

void CUIBitmapStreamFactory::setLanguage(const char* name)
{
    const std::string language = name ? name : "";
    // Choosing the current language again stops here, so nothing is dropped or sent.
    if (language == m_language) return;
    // The new name is in place and the old language's members are cleared before the parameter
    // goes out, so a receiver that turns to this factory during the send meets the new state.
    m_language = language;
    m_languageArchive = nullptr;
    m_english = nullptr;
    UIF::CUIFLoadableBitmapProvider::freeAll();
    MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(kLanguageParameter, new PARI::CVariant(language)));
    send(parameter);
}

}  // namespace UICUtil
