/*
 * Streams the id of the box to close as BoxId, 0 unless given.
 */
#include "ui/UICI/CMsgUICMessageBoxClose.h"

#include "serialisation/SERI/Serialize.h"

namespace UICI {

QEL_DEFINE_MESSAGE(CMsgUICMessageBoxClose);

void CMsgUICMessageBoxClose::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "BoxId", m_boxId);
}

}  // namespace UICI
