/*
 * Turns a stored XMLENV file into an object in two steps: the file is loaded whole into memory,
 * then streamed from that buffer. Each failure to open, seek or read ends as empty content, which
 * the caller sees as false with the object untouched.
 */
#include "framework/THM/ConfigurationFile.h"

#include <string>

#include "framework/MMU/CRcPtr.h"
#include "framework/TCSI/Assertion.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"
#include "serialisation/SERI/IComplexType.h"

namespace THM {

namespace {

// The whole content of the file, or empty when it cannot be read.
std::string loadFile(const std::string& shortName)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    QEL_ASSERT(files != nullptr);
    MMU::CRcPtr<FSAI::IReader> reader(files->openReader(0, shortName));
    if (reader.isNull() || !reader->isGood()) return {};
    // The position at the end gives the size, so the reader must go back to the start before
    // reading.
    if (!reader->seek(0, FSAI::kFromEnd)) return {};
    const std::int32_t size = reader->getPosition();
    if (size <= 0 || !reader->seek(0, FSAI::kFromStart)) return {};
    std::string content(static_cast<std::size_t>(size), '\0');
    if (reader->read(content.data(), size) != size) return {};
    return content;
}

}  // namespace

bool readConfigurationFile(const char* path, SERI::IComplexType& object)
{
    std::string name(path);
    // Only backslashes separate here: "V:\cfg\A.xml" becomes "A.xml", while a name without one
    // stays whole.
    if (const auto slash = name.find_last_of('\\'); slash != std::string::npos) name.erase(0, slash + 1);
    const std::string content = loadFile(name);
    if (content.empty()) return false;
    SERI::CStringBufferReader reader(content.data(), static_cast<std::int32_t>(content.size()));
    SERI::CXMLENV2ObjStreamer streamer(&reader);
    streamer.streamComplexType(object);
    return true;
}

}  // namespace THM
