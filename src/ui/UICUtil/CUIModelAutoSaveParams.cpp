/*
 * Collects changes of stored parameters into one save request. Announcements set the unsaved mark
 * and restart the timer, and its tick sends the request and clears the mark. The list of live
 * models decides which one reacts: only the last in it.
 */
#include "ui/UICUtil/CUIModelAutoSaveParams.h"

#include "parameters/PARI/CParamInfo.h"

#include <vector>

namespace UICUtil {

namespace {

constexpr std::int32_t kLastId = 706;

// The live models, oldest first (window thread).
std::vector<CUIModelAutoSaveParams*>& liveModels()
{
    static std::vector<CUIModelAutoSaveParams*> models;
    return models;
}

}  // namespace

CUIModelAutoSaveParams::CUIModelAutoSaveParams()
{
    liveModels().push_back(this);
    for (std::int32_t id = 0; id <= kLastId; ++id) PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
}

CUIModelAutoSaveParams::~CUIModelAutoSaveParams()
{
    // Parameters change on other threads: off every list before the parts are taken apart.
    leaveAll();
    // With this model gone, the one made before it becomes the last and marks changes again.
    std::erase(liveModels(), this);
    if (m_unsaved) PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send();
}

void CUIModelAutoSaveParams::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (liveModels().empty() || liveModels().back() != this) return;
    if (parameter.isNull() || (PARI::CParamInfo::getFlags(parameter->getId()) & PARI::CParamInfo::kStoredWithSet) == 0) return;
    // Observers are told only at the first change of a burst, since the selected state does not
    // alter after it.
    if (!m_unsaved) {
        m_unsaved = true;
        notifyAll();
    }
    // Restarts the wait: changes at 0 and 600 ms lead to one save at about 1600 ms.
    stop();
    startOnce(kQuietMs);
}

void CUIModelAutoSaveParams::receive(const MSGI::CMsgTimer&)
{
    // The tick does not ask which model is newest, so changes marked before a newer model appeared
    // are still saved.
    if (m_unsaved) {
        m_unsaved = false;
        PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send();
    }
    notifyAll();
}

}  // namespace UICUtil
