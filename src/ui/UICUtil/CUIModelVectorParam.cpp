/*
 * Turns a list, taken from a parameter or a fixed text, into counted item models and maps between
 * their positions and the selection parameter's value. No selected index is stored: getValue()
 * searches the entries each time, and setValue() only sends the chosen entry's parameter, so the
 * position moves once the new value has been announced. A list announcement releases the items and
 * builds them again; other announcements only notify the views. Each item works out its picture,
 * text and help topic when first asked.
 */
#include "ui/UICUtil/CUIModelVectorParam.h"

#include "framework/TCSI/Assertion.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UICUtil {

namespace {

using PARI::CParameter;
using PARI::CVariant;

constexpr std::uint32_t kWhite = 0xFFFFFF;

std::string orEmpty(const char* text)
{
    return text == nullptr ? std::string() : std::string(text);
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The result is read out of the parameter, so callers keep the parameter in a local pointer for as
// long as they use the value.
const CVariant* effective(const MMU::CRcPtrConst<CParameter>& parameter)
{
    return CParameter::hasValueConst(parameter, CParameter::Temp, true) ? parameter->getValue(CParameter::Temp, true) : nullptr;
}

}  // namespace

CUIModelVectorParam::CVectorItemModel::CVectorItemModel(const MMU::CRcPtr<CParameter>& parameter, const std::string& picturePrefix,
                                                        const std::string& textPrefix)
    : m_parameter(parameter), m_picturePrefix(picturePrefix), m_helpPrefix(textPrefix.empty() ? picturePrefix : textPrefix)
{
}

const CVariant* CUIModelVectorParam::CVectorItemModel::getEntryValue() const
{
    const CVariant* value = m_parameter->getValue(CParameter::Default, false);
    return value == nullptr || value->isEmpty() ? nullptr : value;
}

std::string CUIModelVectorParam::CVectorItemModel::getEntryText() const
{
    const CVariant* value = getEntryValue();
    if (value == nullptr) return {};
    if (value->isString()) return value->getString();
    // The text becomes part of the picture name and the help topic, where a stray blank would make
    // the lookup miss.
    std::string text;
    return trimmed(CVariant::toString(value, text));
}

UIF::IUIFBitmapProvider* CUIModelVectorParam::CVectorItemModel::getBitmapProvider()
{
    // Only a found picture is kept; while none exists, each call asks the factory again.
    if (m_picture.isNull() && !m_picturePrefix.empty() && getEntryValue() != nullptr) {
        const std::string name = m_picturePrefix + getEntryText();
        UIF::IUIFBitmapStreamFactory* factory = UIF::IUIFBitmapStreamFactory::getInstance();
        if (factory != nullptr && factory->exists(name.c_str())) {
            UIF::CUIFLoadableBitmapProvider* picture = UIF::CUIFLoadableBitmapProvider::getOrCreate(name.c_str());
            picture->setTransparentIndex(kWhite);
            m_picture = picture;
        }
    }
    return m_picture.get();
}

UIF::IUIFTextProvider* CUIModelVectorParam::CVectorItemModel::getValueTextProvider()
{
    if (m_text.isNull()) {
        if (getEntryValue() == nullptr) return nullptr;
        UIF::IUIFBitmapProvider* picture = getBitmapProvider();
        // A provider whose bitmap is missing does not count as a picture, so the entry still gets
        // its text and is not shown blank.
        if (picture != nullptr && picture->getBitmap() != nullptr) return nullptr;
        m_text = new UIF::CUIFSimpleTextProvider(getEntryText().c_str(), true);
    }
    return m_text.get();
}

const char* CUIModelVectorParam::CVectorItemModel::getHelpTopic()
{
    if (!m_helpBuilt) {
        // Set before the test, so an entry without value or prefix keeps an empty topic and is not
        // tried again. The string does not change afterwards, which keeps the returned pointer
        // valid as long as the item lives.
        m_helpBuilt = true;
        if (getEntryValue() != nullptr && !m_helpPrefix.empty()) m_helpTopic = m_helpPrefix + getEntryText();
    }
    return m_helpTopic.c_str();
}

CUIModelVectorParam::CUIModelVectorParam(std::int32_t listId, std::int32_t selectionId, const char* picturePrefix,
                                         const char* filter, const char* textPrefix)
    : m_listId(listId),
      m_selectionId(selectionId),
      m_filter(orEmpty(filter)),
      m_picturePrefix(orEmpty(picturePrefix)),
      m_textPrefix(orEmpty(textPrefix))
{
    QEL_ASSERT(listId != -1 && selectionId != -1);
    subscribe(selectionId, true);
    subscribe(listId, true);
    // Builds from the last announced list, so the entries are there at once if the list parameter
    // is already known; otherwise they come with its announcement in receive().
    buildItems();
}

// The list id -1 marks the fixed text: buildItems() then splits m_listText, and receive() never
// rebuilds.
CUIModelVectorParam::CUIModelVectorParam(const char* listText, std::int32_t selectionId, const char* picturePrefix,
                                         const char* filter, const char* textPrefix)
    : m_listId(-1),
      m_selectionId(selectionId),
      m_listText(orEmpty(listText)),
      m_filter(orEmpty(filter)),
      m_picturePrefix(orEmpty(picturePrefix)),
      m_textPrefix(orEmpty(textPrefix))
{
    QEL_ASSERT(selectionId != -1);
    subscribe(selectionId, true);
    buildItems();
}

CUIModelVectorParam::~CUIModelVectorParam()
{
    releaseItems();
}

void CUIModelVectorParam::releaseItems()
{
    std::vector<CVectorItemModel*> items;
    // The member is emptied before the first release, so nothing that runs during the releases can
    // reach an item through m_items that is already gone.
    items.swap(m_items);
    for (CVectorItemModel* item : items) item->release();
}

void CUIModelVectorParam::addItem(CVariant* value)
{
    // The parameter carries the selection's id with the entry's value, so setValue() can send it
    // as it is.
    MMU::CRcPtr<CParameter> parameter(new CParameter(m_selectionId, value));
    auto* item = new CVectorItemModel(parameter, m_picturePrefix, m_textPrefix);
    // m_items holds plain pointers; this reference is the list's own and releaseItems() gives it
    // back.
    item->addRef();
    m_items.push_back(item);
}

void CUIModelVectorParam::addFiltered(const std::string& entry)
{
    // Both sides need the enclosing commas: with the filter ",a,c," the entry "a" is looked up as
    // ",a," and found, while a filter written "a,c" would let neither through. The commas also
    // keep "a" from matching inside "ab".
    if (!m_filter.empty() && m_filter.find("," + entry + ",") == std::string::npos) return;
    addItem(new CVariant(entry));
}

// With "a, b,,c," the entries are "a", "b", "" and "c", or "a", "b" and "c" when empty ones are
// skipped. The piece after the last comma is dropped if empty, so an empty text gives no entries.
// At that point start equals the text's length, which substr still accepts.
void CUIModelVectorParam::addSplit(const std::string& text, bool skipEmpty)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const bool last = comma == std::string::npos;
        const std::string entry = trimmed(text.substr(start, last ? std::string::npos : comma - start));
        if (!entry.empty() || (!skipEmpty && !last)) addFiltered(entry);
        if (last) return;
        start = comma + 1;
    }
}

void CUIModelVectorParam::buildItems()
{
    // Existing entries are never added to; a rebuild must call releaseItems() first or the old
    // list stays.
    if (!m_items.empty()) return;
    if (m_listId == -1) {
        addSplit(m_listText, false);
        return;
    }
    const MMU::CRcPtrConst<CParameter> list = PARI::CMsgPARParameterChanged::getLastParameter(m_listId);
    const CVariant* value = effective(list);
    if (value == nullptr) return;
    if (value->isStringVector()) {
        for (const std::string& entry : value->getStringVector()) addFiltered(entry);
    } else if (value->isLongVector()) {
        for (std::int32_t entry : value->getLongVector()) addItem(new CVariant(entry));
    } else if (value->isString()) {
        addSplit(value->getString(), true);
    }
}

UIF::CUIFPresentationModel* CUIModelVectorParam::getItemModel(float value)
{
    // Written as a negated range test so that NaN also gives null. Fractions are cut off: 1.7
    // gives the entry at index 1.
    if (!(value >= 0.0f && value < float(m_items.size()))) return nullptr;
    return m_items[static_cast<std::size_t>(value)];
}

// With the entries 70, 80, 90 and a selection of 80 the result is 1. Among equal entries the first
// one wins.
float CUIModelVectorParam::getValue()
{
    const MMU::CRcPtrConst<CParameter> selection = PARI::CMsgPARParameterChanged::getLastParameter(m_selectionId);
    const CVariant* selected = effective(selection);
    if (selected == nullptr) return -1.0f;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (CVariant::equals(m_items[i]->getEntryValue(), selected, selected->getType())) return float(i);
    }
    return -1.0f;
}

void CUIModelVectorParam::setValue(float value)
{
    if (value >= 0.0f && value < float(m_items.size())) send(m_items[static_cast<std::size_t>(value)]->getParameter());
    // Notifies even when nothing was sent, so a view that has already moved reads getValue() again
    // and shows the selection that really holds.
    notifyAll();
}

void CUIModelVectorParam::receive(const PARI::CMsgPARParameterChanged& message)
{
    // The list is rebuilt before the notification, so views that ask for items and maximum in
    // response get the new ones. Item pointers fetched earlier have lost the list's reference by
    // then.
    if (m_listId != -1 && message.getParameter()->getId() == m_listId) {
        releaseItems();
        buildItems();
    }
    notifyAll();
}

}  // namespace UICUtil
