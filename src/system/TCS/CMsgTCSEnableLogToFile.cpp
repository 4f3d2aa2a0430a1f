/*
 * Defines the message class and streams its single flag under the name "Enable".
 */
#include "system/TCS/CMsgTCSEnableLogToFile.h"

#include "serialisation/SERI/Serialize.h"

namespace TCS {

QEL_DEFINE_MESSAGE(CMsgTCSEnableLogToFile);

void CMsgTCSEnableLogToFile::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Enable", m_enable);
}

}  // namespace TCS
