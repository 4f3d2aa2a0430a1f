/*
 * Maps a path's ending or a caller's format number to one of the three concrete formats, with
 * binary as the fallback, so kFormatByPath is never returned.
 */
#include "serialisation/SERI/CTextFileFormat.h"

#include "serialisation/SERI/CUtilities.h"

namespace SERI {

int formatOfPath(const std::string& path)
{
    if (CUtilities::endsWith(path.c_str(), "xml")) return kFormatXMLENV;
    if (CUtilities::endsWith(path.c_str(), "txt")) return kFormatText;
    return kFormatBinary;
}

int streamFormat(int format)
{
    return format == kFormatText || format == kFormatXMLENV ? format : kFormatBinary;
}

int resolveFormat(int format, const std::string& path)
{
    return format == kFormatByPath ? formatOfPath(path) : streamFormat(format);
}

}  // namespace SERI
