/*
 * Finds the installed skins and the textures of the current one, and turns the last announced
 * value of the skin parameter into list positions, preview pictures and the wallpaper. The lists
 * fill themselves late: a question about size, item or value first calls scan, which returns at
 * once while entries are there. A pick only sends a new parameter value; the lists and the
 * wallpaper follow when its announcement comes back through receive. Previews and the wallpaper
 * are loaded when first asked for and then kept, the wallpaper until the next announcement.
 */
#include "ui/UICUtil/CUISkins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "messaging/MSGI/MessageCaches.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "serialisation/SERI/IFileContainer.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICUtil {

namespace {

constexpr const char* kSkinMark = "ui_skin_";
constexpr const char* kTexturePreview = "wallpapertexturesmall";

std::string skinArchive(std::int32_t skin)
{
    return "ui_skin_" + std::to_string(skin) + ".zip";
}

// The decimal number at the start of the text; -1 when it does not start with one.
std::int32_t leadingNumber(const std::string& text)
{
    // strtol leaves end at the start of the text when it finds no number, so an empty text gives
    // -1. The range test matters where long is wider than 32 bits: 3000000000 gives -1 there
    // instead of being cut.
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || number < INT32_MIN || number > INT32_MAX) return -1;
    return static_cast<std::int32_t>(number);
}

// The name less the first `head` and the last four characters.
std::string middle(const std::string& name, std::size_t head)
{
    // The length test keeps the unsigned subtraction from wrapping round. With head 8,
    // "ui_skin_12.zip" has 14 characters and gives the 2 from position 8, "12"; "ui_skin_.zip" has
    // just 12 and gives an empty text, which leadingNumber turns into -1.
    return name.size() > head + 4 ? name.substr(head, name.size() - head - 4) : std::string();
}

std::string twoDigits(const char* format, std::int32_t number)
{
    // The format must take exactly one int. A longer result is cut to 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

CUISkins::CBackgroundImagePresentationModel*& backgroundInstance()
{
    static CUISkins::CBackgroundImagePresentationModel* instance = nullptr;
    return instance;
}

}  // namespace

class CUISkins::CModelThemes::CThemePresentationModel : public CUISkins::CEntryModel {
public:
    using CEntryModel::CEntryModel;

protected:
    std::vector<std::string> previewPaths() const override
    {
        return {getArchiveName() + "|wallpapertexturesmall01.png", getArchiveName() + "|skin_preview.png"};
    }
};

class CUISkins::CModelTextures::CTexturePresentationModel : public CUISkins::CEntryModel {
public:
    using CEntryModel::CEntryModel;

protected:
    std::vector<std::string> previewPaths() const override
    {
        return {getArchiveName() + twoDigits("|wallpapertexturesmall%02d.png", getNumber())};
    }
};

// ---- numbers

std::int32_t CUISkins::skinOf(std::int32_t value)
{
    // 1203 gives skin 12. Values from 0 to 99 and negative ones divide to 0 or less and so give
    // skin 1.
    const std::int32_t skin = value / 100;
    return skin <= 0 ? 1 : skin;
}

std::int32_t CUISkins::textureOf(std::int32_t value)
{
    // The remainder takes the sign of the value, so negative values end at 1, as full hundreds do:
    // 1200 gives texture 1, not 0.
    const std::int32_t texture = value % 100;
    return texture <= 0 ? 1 : texture;
}

bool CUISkins::currentValue(std::int32_t& value)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(kSkinParameter);
    const PARI::CVariant* v = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
    // On false the caller's value is left as it was, so the result must be tested before the value
    // is used.
    if (v == nullptr || !v->isScalar()) return false;
    value = v->getLong();
    return true;
}

// ---- entries

CUISkins::CEntryModel::CEntryModel(std::string archiveName, std::int32_t number)
    : m_archiveName(std::move(archiveName)), m_number(number)
{
}

UIF::IUIFTextProvider* CUISkins::CEntryModel::getValueTextProvider()
{
    if (m_text.isNull()) m_text = new UIF::CUIFSimpleTextProvider(std::to_string(m_number).c_str(), true);
    return m_text.get();
}

UIF::IUIFBitmapProvider* CUISkins::CEntryModel::getBitmapProvider()
{
    // The first path that loads wins. When none does, m_preview stays null and the next call tries
    // them all again.
    if (m_preview.isNull()) {
        for (const std::string& path : previewPaths()) {
            m_preview = loadMemberPicture(path);
            if (!m_preview.isNull()) break;
        }
    }
    return m_preview.get();
}

// ---- lists

CUISkins::CModelEntries::CModelEntries()
{
    subscribe(kSkinParameter, true);
}

CUISkins::CModelEntries::~CModelEntries()
{
    subscribe(kSkinParameter, false);
    clear();
}

void CUISkins::CModelEntries::clear()
{
    // Gives back the reference that append took on each entry; an entry that someone else still
    // holds outlives the list.
    for (CEntryModel* entry : m_entries) entry->release();
    m_entries.clear();
}

void CUISkins::CModelEntries::append(CEntryModel* entry)
{
    entry->addRef();
    m_entries.push_back(entry);
}

void CUISkins::CModelEntries::sort()
{
    // Entries with equal numbers keep the order in which they were found. Names without a number
    // have -1 and so come first.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](CEntryModel* a, CEntryModel* b) { return a->getNumber() < b->getNumber(); });
}

float CUISkins::CModelEntries::getMax()
{
    scan();
    // An empty list gives -1, which is below getMin, so setValue then accepts nothing.
    return static_cast<float>(m_entries.size()) - 1.0f;
}

UIF::CUIFPresentationModel* CUISkins::CModelEntries::getItemModel(float value)
{
    scan();
    // The negated comparison refuses NaN too. A fraction is cut off: 2.7 gives the entry at index
    // 2.
    if (!(value >= 0.0f) || value >= static_cast<float>(m_entries.size())) return nullptr;
    return m_entries[static_cast<std::size_t>(value)];
}

float CUISkins::CModelEntries::getValue()
{
    scan();
    std::int32_t value = 0;
    if (!currentValue(value)) return -1.0f;
    const std::int32_t number = numberOf(value);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->getNumber() == number) return static_cast<float>(i);
    }
    return -1.0f;
}

void CUISkins::CModelEntries::setValue(float value)
{
    // getMax scans first, so the index used below fits the list as it is now.
    if (!(value >= getMin() && value <= getMax())) return;
    sendLong(kSkinParameter, valueFor(m_entries[static_cast<std::size_t>(value)]->getNumber()));
}

void CUISkins::CModelEntries::receive(const PARI::CMsgPARParameterChanged&)
{
    scan();
    notifyAll();
}

std::int32_t CUISkins::CModelThemes::valueFor(std::int32_t skin) const
{
    // Keeps the texture while the skin changes: 305 with skin 7 picked becomes 705. With no
    // announced value the result is 1, which reads back as skin 1 and texture 1.
    std::int32_t value = 0;
    return currentValue(value) ? skin * 100 + textureOf(value) : 1;
}

std::int32_t CUISkins::CModelTextures::valueFor(std::int32_t texture) const
{
    std::int32_t value = 0;
    return currentValue(value) ? skinOf(value) * 100 + texture : 1;
}

void CUISkins::CModelThemes::scan()
{
    // A filled theme list is not read again, while an empty one is tried anew on each call.
    if (!m_entries.empty()) return;
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return;
    MMU::CRcPtr<FSAI::IFileEnumerator> names = files->enumerate("*");
    if (names.isNull()) return;
    while (names->hasNext()) {
        const std::string name = names->next().getName();
        if (name.find(kSkinMark) == std::string::npos) continue;
        append(new CThemePresentationModel(name, leadingNumber(middle(name, 8))));
    }
    sort();
}

void CUISkins::CModelTextures::scan()
{
    std::int32_t value = 0;
    // Without an announced value the archive to look in is unknown, so the list stays empty until
    // a later call finds one.
    if (!m_entries.empty() || !currentValue(value)) return;
    const std::string archiveName = skinArchive(skinOf(value));
    MMU::CRcPtr<SERI::IFileContainer> archive = SERI::IFileContainer::CFactory::getInstance().getContainer(archiveName);
    if (archive.isNull()) return;
    MMU::CRcPtr<FSAI::IFileEnumerator> members = archive->enumerateEntries("*");
    if (members.isNull()) return;
    while (members->hasNext()) {
        const std::string name = members->next().getName();
        // Only names that start with the mark count, which keeps the full-size
        // "wallpapertexture07.png" out. "wallpapertexturesmall07.png" loses its first 21 and last
        // 4 characters, leaving "07", number 7.
        if (name.rfind(kTexturePreview, 0) != 0) continue;
        append(new CTexturePresentationModel(archiveName, leadingNumber(middle(name, 21))));
    }
    sort();
}

void CUISkins::CModelTextures::receive(const PARI::CMsgPARParameterChanged& message)
{
    // scan leaves a filled list alone, so the old skin's entries must go before the base class
    // scans and notifies.
    clear();
    CModelEntries::receive(message);
}

// ---- the wallpaper

CUISkins::CBackgroundImagePresentationModel::CBackgroundImagePresentationModel()
{
    subscribe(kSkinParameter, true);
}

CUISkins::CBackgroundImagePresentationModel::~CBackgroundImagePresentationModel()
{
    subscribe(kSkinParameter, false);
}

CUISkins::CBackgroundImagePresentationModel* CUISkins::CBackgroundImagePresentationModel::getInstance()
{
    CBackgroundImagePresentationModel*& instance = backgroundInstance();
    if (instance == nullptr) {
        // A test leaves the process-wide model behind it: its receiver belongs to a thread
        // that ends with the test.
        static const bool listed = (MSGI::listLastValues(&destroyInstance), true);
        (void)listed;
        instance = new CBackgroundImagePresentationModel;
        instance->addRef();
    }
    return instance;
}

bool CUISkins::CBackgroundImagePresentationModel::exists()
{
    return backgroundInstance() != nullptr;
}

void CUISkins::CBackgroundImagePresentationModel::destroyInstance()
{
    CBackgroundImagePresentationModel*& instance = backgroundInstance();
    if (instance == nullptr) return;
    // Widgets may still hold it: it hears nothing more either way.
    instance->subscribe(kSkinParameter, false);
    // Gives back the reference taken in getInstance. With the pointer null afterwards, the next
    // getInstance makes a new model.
    instance->release();
    instance = nullptr;
}

UIF::IUIFBitmapProvider* CUISkins::CBackgroundImagePresentationModel::getBitmapProvider()
{
    std::int32_t value = 0;
    // 1203 loads "ui_skin_12.zip|wallpapertexture03.png". A failed load leaves the member null and
    // is tried again on the next call.
    if (m_wallpaper.isNull() && currentValue(value)) {
        m_wallpaper = loadMemberPicture(skinArchive(skinOf(value)) +
                                        twoDigits("|wallpapertexture%02d.png", textureOf(value)));
    }
    return m_wallpaper.get();
}

void CUISkins::CBackgroundImagePresentationModel::customizeWidget(UIF::CUIFWidget* widget)
{
    UIF::CUIFVisualAspect* aspect = widget ? widget->getCurrentAspect() : nullptr;
    if (aspect == nullptr) return;
    UIF::CUIFBitmapDescriptor* content = aspect->getContentBitmap();
    // Only an aspect that shows a content picture gets the wallpaper behind it; otherwise a back
    // picture set earlier is taken away.
    if (content != nullptr && content->getBitmap() != nullptr) {
        UIF::IUIFBitmapProvider* wallpaper = getBitmapProvider();
        aspect->backBitmap()->setStreamedBitmap(wallpaper);
    } else if (UIF::CUIFBitmapDescriptor* back = aspect->getBackBitmap()) {
        back->setStreamedBitmap(nullptr);
    }
}

void CUISkins::CBackgroundImagePresentationModel::receive(const PARI::CMsgPARParameterChanged&)
{
    // Dropped before the notification, because getBitmapProvider would hand a listener the old
    // picture for as long as one is kept.
    m_wallpaper = nullptr;
    notifyAll();
}

}  // namespace UICUtil
