/*
 * Lets the user change one parameter in a modal box and sends a change request only when the box
 * was confirmed.
 */
#include "ui/UICUtil/CUIActionEditParameter.h"

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICUtil {

MMU::CRcPtr<PARI::CParameter> CUIActionEditParameter::editInBox(std::int32_t id, std::int32_t layout)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    // The box works on this object directly, so the shared last announcement must be cloned; that
    // also keeps it unchanged on cancel.
    MMU::CRcPtr<PARI::CParameter> copy(last.isNull() ? new PARI::CParameter(id) : last->clone());
    if (IUIWinMsgBox::execute(layout, nullptr, copy.get(), nullptr) != IUIWinMsgBox::kConfirmed) return {};
    return copy;
}

void CUIActionEditParameter::execute(float)
{
    if (m_id == -1) return;
    const MMU::CRcPtr<PARI::CParameter> edited = editInBox(m_id, m_layout);
    if (!edited.isNull()) send(edited);
}

}  // namespace UICUtil
