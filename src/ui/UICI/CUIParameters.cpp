/*
 * Keeps one adapter per parameter number and feeds it from the change messages. getParamAdapter
 * makes it on first request, subscribes to its number and hands it the last known parameter;
 * receive passes on later ones that show differently. The map does not count its adapters: a
 * destroyed one takes itself out through removeParamAdapter, and the set's destructor detaches the
 * rest.
 */
#include "ui/UICI/CUIParameters.h"

#include "ui/UICI/CUIParamAdapter.h"

namespace UICI {

namespace {

using PARI::CParameter;
using PARI::CVariant;

// Whether the new parameter shows differently: effective value, DEFAULT, minimum or maximum.
bool showsDifferently(const CParameter& held, const CParameter& fresh)
{
    return !CVariant::isEqual(held.getValue(CParameter::Temp, true), fresh.getValue(CParameter::Temp, true)) ||
           !CVariant::isEqual(held.getValue(CParameter::Default, false), fresh.getValue(CParameter::Default, false)) ||
           !CVariant::isEqual(held.getMax(), fresh.getMax()) || !CVariant::isEqual(held.getMin(), fresh.getMin());
}

}  // namespace

void CUIParameters::CActionSaveSettings::execute(float)
{
    CMsgPARSaveParameterSettingsSender::send();
}

void CUIParameters::CActionClearSettings::execute(float)
{
    PARI::CMsgPARClearParameterLayer::CMsgPARClearParameterLayerSender::send(std::int32_t(CParameter::Temp));
}

CUIParameters::CUIParameters() = default;

CUIParameters::~CUIParameters()
{
    // Parameters change on other threads: off every list before the parts are taken apart.
    leaveAll();
    // An adapter that nothing holds goes with its container; the others with their holders.
    for (auto& [id, adapter] : m_adapters) {
        // Cleared first, since an adapter destroyed with its owner still set would call
        // removeParamAdapter and erase from the map this loop walks.
        adapter->setOwner(nullptr);
        if (adapter->getRefCount() == 0) adapter->deleteSelf();
    }
    m_adapters.clear();
    m_saveSettingsAction = nullptr;
    m_clearSettingsAction = nullptr;
}

CUIParamAdapter* CUIParameters::getParamAdapter(std::int32_t id)
{
    auto found = m_adapters.find(id);
    if (found != m_adapters.end()) return found->second;
    auto* adapter = new CUIParamAdapter(id);
    adapter->setOwner(this);
    // Subscribed before the last parameter is read below, so a change arriving in between is not
    // missed.
    subscribe(id, true);
    m_adapters.emplace(id, adapter);
    adapter->onParameterChanged(readParameter(id));
    return adapter;
}

void CUIParameters::removeParamAdapter(CUIParamAdapter* adapter)
{
    const std::int32_t id = adapter->getParamId();
    auto found = m_adapters.find(id);
    // The pointer must match as well as the number, so another adapter of the same number cannot
    // unlist this one.
    if (found == m_adapters.end() || found->second != adapter) return;
    subscribe(id, false);
    m_adapters.erase(found);
}

MMU::CRcPtrConst<PARI::CParameter> CUIParameters::readParameter(std::int32_t id) const
{
    return PARI::CMsgPARParameterChanged::getLastParameter(id);
}

CUIParameters::CActionClearSettings* CUIParameters::getClearSettingsAction()
{
    if (m_clearSettingsAction.isNull()) m_clearSettingsAction = new CActionClearSettings;
    return m_clearSettingsAction.get();
}

CUIParameters::CActionSaveSettings* CUIParameters::getSaveSettingsAction()
{
    if (m_saveSettingsAction.isNull()) m_saveSettingsAction = new CActionSaveSettings;
    return m_saveSettingsAction.get();
}

void CUIParameters::receive(const PARI::CMsgPARParameterChanged& message)
{
    MMU::CRcPtrConst<CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    auto found = m_adapters.find(parameter->getId());
    if (found == m_adapters.end()) return;
    CUIParamAdapter* adapter = found->second;
    const MMU::CRcPtrConst<CParameter>& held = adapter->getParameter();
    // An announcement that shows no difference is dropped: the adapter keeps the parameter it
    // holds and its observers stay quiet. The first one for an empty adapter goes through
    // uncompared.
    if (!held.isNull() && !showsDifferently(*held.get(), *parameter.get())) return;
    adapter->onParameterChanged(parameter);
}

}  // namespace UICI
