/*
 * Streams the message's text under the key Text, its one serialized field.
 */
#include "ui/UICI/CMsgUICInput.h"

#include "serialisation/SERI/Serialize.h"

namespace UICI {

QEL_DEFINE_MESSAGE(CMsgUICInput);

void CMsgUICInput::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Text", m_text);
}

}  // namespace UICI
