/*
 * Streams the box type and then the text, each under its own key.
 */
#include "ui/UICI/CMsgUICMessageBoxShow.h"

#include "serialisation/SERI/Serialize.h"

namespace UICI {

QEL_DEFINE_MESSAGE(CMsgUICMessageBoxShow);

void CMsgUICMessageBoxShow::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "BoxType", m_boxType);
    SERI::stream(c, "Text", m_text);
}

}  // namespace UICI
