/*
 * Streams the box id and then the answer, each under its own key.
 */
#include "ui/UICI/CMsgUICMessageBoxResult.h"

#include "serialisation/SERI/Serialize.h"

namespace UICI {

QEL_DEFINE_MESSAGE(CMsgUICMessageBoxResult);

void CMsgUICMessageBoxResult::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "BoxId", m_boxId);
    SERI::stream(c, "Result", m_result);
}

}  // namespace UICI
