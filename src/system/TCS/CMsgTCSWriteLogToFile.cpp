/*
 * Defines the message class and streams its two strings, the folder first and then the file name.
 */
#include "system/TCS/CMsgTCSWriteLogToFile.h"

#include "serialisation/SERI/Serialize.h"

namespace TCS {

QEL_DEFINE_MESSAGE(CMsgTCSWriteLogToFile);

void CMsgTCSWriteLogToFile::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FilePrefix", m_filePrefix);
    SERI::stream(context, "FileName", m_fileName);
}

}  // namespace TCS
