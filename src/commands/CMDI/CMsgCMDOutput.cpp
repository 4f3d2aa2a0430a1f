/*
 * Defines the message's pool and streams the session id before the text.
 */
#include "commands/CMDI/CMsgCMDOutput.h"

#include "serialisation/SERI/Serialize.h"

namespace CMDI {

QEL_DEFINE_MESSAGE_POOL(CMsgCMDOutput, 32);

void CMsgCMDOutput::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SessionId", m_sessionId);
    SERI::stream(context, "Text", m_text);
}

}  // namespace CMDI
