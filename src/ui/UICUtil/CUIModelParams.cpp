/*
 * Lists the parameters by position and lets a chosen one be edited. A position is turned into a
 * parameter id through the catalogue, and each entry model made for an id subscribes to that
 * parameter's announcements. An announcement rewrites the entry's fixed value buffer and notifies
 * its observers; the label with the live counts is rebuilt when a widget is customized. Choosing
 * an entry runs the edit box and sends the result out as messages.
 */
#include "ui/UICUtil/CUIModelParams.h"

#include <cstdio>
#include <string>

#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UICUtil/CUIActionEditParameter.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICUtil {

namespace {

using PARI::CParameter;
using PARI::CVariant;

void copyCut(char* target, std::size_t length, const std::string& text)
{
    // Writes up to length characters and a terminator, so the target needs length + 1 bytes;
    // longer text is cut.
    std::snprintf(target, length + 1, "%.*s", static_cast<int>(length), text.c_str());
}

}  // namespace

CUIModelParams::CParamItemModel::CParamItemModel(std::int32_t id) : m_id(id)
{
    // Subscribed before the first read, so that a value announced between the two steps is not
    // missed.
    subscribe(id, true);
    refreshValue();
}

void CUIModelParams::CParamItemModel::refreshValue()
{
    // Held until the end of the method, because value points into this parameter.
    const MMU::CRcPtrConst<CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(m_id);
    const CVariant* value = CParameter::hasValueConst(last, CParameter::Temp, true) ? last->getValue(CParameter::Temp, true) : nullptr;
    if (value == nullptr) {
        m_value[0] = '\0';
    } else if (value->isString()) {
        copyCut(m_value, kValueLength, value->getString());
    } else if (value->isBool()) {
        std::snprintf(m_value, sizeof m_value, "%s", value->getBool() ? "true" : "false");
    } else if (value->isLong()) {
        std::snprintf(m_value, sizeof m_value, "%d", static_cast<int>(value->getLong()));
    } else if (value->isFloat()) {
        std::snprintf(m_value, sizeof m_value, "%.2f", static_cast<double>(value->getFloat()));
    } else {
        std::string text;
        copyCut(m_value, kValueLength, CVariant::toString(value, text));
    }
}

UIF::IUIFTextProvider* CUIModelParams::CParamItemModel::getValueTextProvider()
{
    if (m_valueProvider.isNull()) {
        refreshValue();
        // Made once; later announcements rewrite m_value and notify, without a new provider.
        m_valueProvider = new UIF::CUIFSimpleTextProvider(m_value, false);
    }
    return m_valueProvider.get();
}

bool CUIModelParams::CParamItemModel::isEnabled()
{
    return CParameter::hasValueConst(PARI::CMsgPARParameterChanged::getLastParameter(m_id), CParameter::Temp, true);
}

void CUIModelParams::CParamItemModel::buildLabel()
{
    const char* name = PARI::CParamInfo::getName(m_id);
    const int live = CParameter::getLiveCount(m_id);
    const int highest = CParameter::getMaxLiveCount(m_id);
    // The highest count decides, not the present one: with 3 live, a highest of 100 gives
    // "NAME(3)" and 101 gives "NAME(3/101)".
    if (highest <= kPlainCountLimit) {
        std::snprintf(m_label, sizeof m_label, "%s(%d)", name, live);
    } else {
        std::snprintf(m_label, sizeof m_label, "%s(%d/%d)", name, live, highest);
    }
}

void CUIModelParams::CParamItemModel::customizeWidget(UIF::CUIFWidget* widget)
{
    // Built again on each call, since an announcement refreshes only the value and not the counts.
    buildLabel();
    if (m_labelProvider.isNull()) m_labelProvider = new UIF::CUIFSimpleTextProvider(m_label, false);
    widget->setLabelText(m_labelProvider.get());
    UIF::CUIFVisualAspect* aspect = widget->getCurrentAspect();
    if (aspect == nullptr) return;
    std::uint8_t grey = 0;
    // Grey 0 is black; without a value, 70 marks live objects and 180 none.
    if (!isEnabled()) grey = CParameter::getLiveCount(m_id) > 0 ? 70 : 180;
    aspect->labelText()->textColor().setRGB(grey, grey, grey);
    aspect->valueText()->textColor().setRGB(grey, grey, grey);
}

void CUIModelParams::CParamItemModel::receive(const PARI::CMsgPARParameterChanged&)
{
    refreshValue();
    notifyAll();
}

std::int32_t CUIModelParams::idAt(float position)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused before the cast.
    // 705.9 still gives position 705, while 706 gives -1.
    if (!(position >= 0.0f && position < float(kEntries))) return -1;
    const char* name = PARI::CParamInfo::getNameByPosition(static_cast<std::int32_t>(position));
    return PARI::CParamInfo::getId(name);
}

UIF::CUIFPresentationModel* CUIModelParams::getItemModel(float value)
{
    const std::int32_t id = idAt(value);
    return id == -1 ? nullptr : new CParamItemModel(id);
}

void CUIModelParams::setValue(float value)
{
    const std::int32_t id = idAt(value);
    if (id == -1) return;
    const MMU::CRcPtr<CParameter> edited = CUIActionEditParameter::editInBox(id, kEditLayout);
    // No edited copy came back from the box, so neither a change nor a save is requested.
    if (edited.isNull()) return;
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(edited);
    PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send();
}

}  // namespace UICUtil
