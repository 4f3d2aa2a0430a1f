// Reads one object from an XMLENV file on drive "V:", looked up by its bare name through the
// file-access layer, as the text-file input does for a name on "V:".
#pragma once

namespace SERI {
class IComplexType;
}

namespace THM {

// False when the file is missing or empty; otherwise the object has been read (format errors
// are the reader's Error lines).
bool readConfigurationFile(const char* path, SERI::IComplexType& object);

}  // namespace THM
