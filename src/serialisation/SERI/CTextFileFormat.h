// The formats of the file facade CTextFileOutput / CTextFileInput, and the choice of a
// format from a file name: "xml" XMLENV, "txt" the text object stream, anything else
// the binary object stream.
#pragma once

#include <string>

namespace SERI {

enum TextFileFormat : int {
    kFormatByPath = 0,
    kFormatText = 1,
    kFormatXMLENV = 2,
    kFormatBinary = 3,
};

// The format a path's last three characters ask for (case-insensitive).
int formatOfPath(const std::string& path);
// Text and XMLENV stay; any other value is binary.
int streamFormat(int format);
// kFormatByPath is resolved from the path, any other value as streamFormat does.
int resolveFormat(int format, const std::string& path);

}  // namespace SERI
