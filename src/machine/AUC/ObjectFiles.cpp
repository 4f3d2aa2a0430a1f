/*
 * Reads and writes one serialisable object as a whole file, either binary or XML. The bytes pass
 * through a string in memory: reading loads the file and then parses it, writing renders the
 * object completely and only then touches the file.
 */
#include "machine/AUC/ObjectFiles.h"

#include <cstdint>

#include "persistence/FSAI/FileBytes.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"
#include "serialisation/SERI/IComplexType.h"

namespace AUC {

namespace {

// Reader and Streamer must be of the same format.
template <class Reader, class Streamer>
bool parse(const std::string& bytes, SERI::IComplexType& object)
{
    Reader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    Streamer streamer(&reader);
    streamer.streamComplexType(object);
    // The object is filled in place, so after a false result it may hold some of the new values
    // and should not be used.
    return streamer.getState() == SERI::IStreamer::kStateGood;
}

template <class Writer, class Streamer>
bool render(std::string& bytes, SERI::IComplexType& object)
{
    Writer writer(bytes);
    Streamer streamer(&writer);
    streamer.streamComplexType(object);
    // Flushed before the caller uses the string, so that nothing the writer still holds back is
    // lost.
    writer.flush();
    return streamer.getState() == SERI::IStreamer::kStateGood;
}

}  // namespace

bool readObjectFile(const std::string& path, SERI::IComplexType& object, bool binary)
{
    std::string bytes;
    // An empty file counts as a failure, like an unreadable one, and leaves the object untouched.
    if (!FSAI::readFileBytes(path, bytes, kMaxObjectFile) || bytes.empty()) return false;
    return binary ? parse<SERI::CBinaryBufferReader, SERI::CByteStream2Obj>(bytes, object)
                  : parse<SERI::CStringBufferReader, SERI::CXML2ObjStreamer>(bytes, object);
}

bool writeObjectFile(const std::string& path, SERI::IComplexType& object, bool binary)
{
    std::string bytes;
    const bool streamed = binary ? render<SERI::CBinaryBufferWriter, SERI::CObj2ByteStream>(bytes, object)
                                 : render<SERI::CStringBufferWriter, SERI::CObj2XMLStreamer>(bytes, object);
    // If streaming fails, the replacement is skipped and an existing file keeps its contents.
    return streamed && FSAI::replaceFileBytes(path, bytes);
}

}  // namespace AUC
