/*
 * Presents one value as text, picture and help topic, taken either from a machine parameter or
 * from another presentation model. The text comes first; the picture name and the help topic are
 * each a prefix followed by that text. All three are built at first request and kept until the
 * source reports a change, when drop clears them and notifies the observers, who then cause a
 * rebuild by asking again.
 */
#include "ui/UICUtil/CUIBitmapStreamFactory.h"

#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UICUtil {

CUIBitmapStreamFactory::CModelParamToBitmap::CModelParamToBitmap(std::int32_t parameterId, const char* prefix,
                                                                 const char* helpPrefix)
    : m_parameterId(parameterId), m_prefix(prefix ? prefix : ""), m_helpPrefix(helpPrefix ? helpPrefix : m_prefix)
{
    subscribe(parameterId, true);
}

CUIBitmapStreamFactory::CModelParamToBitmap::CModelParamToBitmap(UIF::CUIFPresentationModel* model, const char* prefix,
                                                                 const char* helpPrefix)
    : m_model(model), m_prefix(prefix ? prefix : ""), m_helpPrefix(helpPrefix ? helpPrefix : m_prefix)
{
    // From here on a change of the model arrives at onModelChanged; the destructor detaches again.
    if (model != nullptr) model->attach(this);
}

CUIBitmapStreamFactory::CModelParamToBitmap::~CModelParamToBitmap()
{
    // Undoes whichever registration the constructor made, so that no change is delivered to a
    // destroyed object.
    if (m_parameterId != -1) subscribe(m_parameterId, false);
    if (!m_model.isNull()) m_model->detach(this);
}

UIF::IUIFTextProvider* CUIBitmapStreamFactory::CModelParamToBitmap::getValueTextProvider()
{
    // Only a text that was found is kept. While the source has none, each call asks it again.
    if (!m_text.isNull()) return m_text.get();
    if (!m_model.isNull()) {
        MMU::CRcPtr<UIF::IUIFTextProvider> source(m_model->getValueTextProvider());
        if (!source.isNull()) m_text = new UIF::CUIFSimpleTextProvider(source->getText(), true);
    } else {
        const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(m_parameterId);
        const PARI::CVariant* value = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
        if (value != nullptr) {
            const std::string text = valueText(value);
            m_text = new UIF::CUIFSimpleTextProvider(text.c_str(), true);
        }
    }
    return m_text.get();
}

UIF::IUIFBitmapProvider* CUIBitmapStreamFactory::CModelParamToBitmap::getBitmapProvider()
{
    if (!m_bitmap.isNull()) return m_bitmap.get();
    UIF::IUIFTextProvider* text = getValueTextProvider();
    const char* value = text ? text->getText() : nullptr;
    if (value == nullptr) return nullptr;
    // With prefix "foot_" and value "12" the picture sought is "foot_12".
    const std::string name = m_prefix + value;
    IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance();
    // The name is checked before getOrCreate, so no provider is requested for a picture the
    // factory does not know. This null result is not kept either.
    if (factory == nullptr || !factory->exists(name.c_str())) return nullptr;
    UIF::CUIFLoadableBitmapProvider* bitmap = UIF::CUIFLoadableBitmapProvider::getOrCreate(name.c_str());
    bitmap->setTransparentIndex(0xFFFFFF);
    m_bitmap = bitmap;
    return bitmap;
}

const char* CUIBitmapStreamFactory::CModelParamToBitmap::getHelpTopic()
{
    if (m_helpTopic.empty()) {
        UIF::IUIFTextProvider* text = getValueTextProvider();
        if (text != nullptr && text->getText() != nullptr) m_helpTopic = m_helpPrefix + text->getText();
    }
    // The pointer leads into m_helpTopic and holds only until the next drop.
    return m_helpTopic.empty() ? nullptr : m_helpTopic.c_str();
}

bool CUIBitmapStreamFactory::CModelParamToBitmap::isActive()
{
    // True exactly when the value has no picture; asking may load the text and create the bitmap
    // provider.
    return getBitmapProvider() == nullptr;
}

bool CUIBitmapStreamFactory::CModelParamToBitmap::isSelected()
{
    // A wrapped model answers for itself. For a parameter, selected means changed from its
    // default: default "A" with value "B" gives true, equal strings give false, and so does a
    // value that is missing or not a string.
    if (!m_model.isNull()) return m_model->isSelected();
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(m_parameterId);
    if (last.isNull()) return false;
    const PARI::CVariant* value = last->getValue(PARI::CParameter::Temp, true);
    const PARI::CVariant* standard = last->getValue(PARI::CParameter::Default, false);
    return value != nullptr && value->isString() && standard != nullptr && standard->isString() &&
           standard->getString() != value->getString();
}

bool CUIBitmapStreamFactory::CModelParamToBitmap::isVisible()
{
    return getValueTextProvider() != nullptr;
}

void CUIBitmapStreamFactory::CModelParamToBitmap::drop()
{
    // Text, picture and topic derive from the same value and must go together. They are cleared
    // before notifyAll, because an observer that reads during the notification would otherwise get
    // the old ones.
    m_text = nullptr;
    m_bitmap = nullptr;
    m_helpTopic.clear();
    notifyAll();
}

void CUIBitmapStreamFactory::CModelParamToBitmap::onModelChanged()
{
    drop();
}

void CUIBitmapStreamFactory::CModelParamToBitmap::receive(const PARI::CMsgPARParameterChanged&)
{
    // The message content is not used; the next getter reads the last announced parameter.
    drop();
}

}  // namespace UICUtil
