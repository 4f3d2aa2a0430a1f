#include "ui/UICI/CCmdUICMessageBox.h"

#include "serialisation/SERI/Serialize.h"

namespace UICI {

void CCmdUICMessageBox::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "BoxType", m_boxType);
    SERI::stream(c, "Text", m_text);
    SERI::stream(c, "RequestedResult", m_requestedResult);
}

std::uint32_t CCmdUICMessageBox::sendRequest(Sender& sender)
{
    // Results reach the command through its thread's queue, so none is judged before the id
    // is known.
    const std::uint32_t id = sender.send(m_boxType, m_text);
    m_boxId = static_cast<std::int32_t>(id);
    return id;
}

CCmdUICMessageBox::EVerdict CCmdUICMessageBox::judge(const CMsgUICMessageBoxResult& result, std::uint32_t request)
{
    if (static_cast<std::uint32_t>(result.getBoxId()) != request) return EVerdict::Ignore;
    return result.getResult() == m_requestedResult ? EVerdict::Success : EVerdict::Failure;
}

}  // namespace UICI
