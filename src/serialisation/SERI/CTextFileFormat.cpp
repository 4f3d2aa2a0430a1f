#include "serialisation/SERI/CTextFileFormat.h"

#include "serialisation/SERI/CUtilities.h"

namespace SERI {

int formatOfPath(const std::string& path)
{
    if (CUtilities::endsWith(path.c_str(), "xml")) return kFormatXMLENV;
    if (CUtilities::endsWith(path.c_str(), "txt")) return kFormatText;
    return kFormatBinary;
}

int resolveFormat(int format, const std::string& path)
{
    if (format == kFormatByPath) return formatOfPath(path);
    return format == kFormatText || format == kFormatXMLENV ? format : kFormatBinary;
}

}  // namespace SERI
