/*
 * Moves one object between memory and its content file through a binary stream held in a buffer.
 * Complex types travel with a header of class name, id and version, while other serialisables
 * carry only their own bytes, so reading and writing must use the same kind of target. Writing
 * builds the whole content first and touches the file only after the stream state and the space
 * have been checked.
 */
#include "persistence/PLA/CObjectEntryContent.h"

#include <system_error>

#include "persistence/FSAI/FileBytes.h"
#include "persistence/PLA/TraceChannel.h"
#include "serialisation/SERI/CBinaryBufferReader.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CByteStream2Obj.h"
#include "serialisation/SERI/CObj2ByteStream.h"
#include "serialisation/SERI/IComplexType.h"

namespace fs = std::filesystem;

namespace PLA {

bool CObjectEntryReader::read(SERI::ISerializable& target)
{
    std::string bytes;
    // An empty file counts as no content, not as an object without attributes.
    if (!FSAI::readFileBytes(m_file, bytes, kMaxContent) || bytes.empty()) return false;
    SERI::CBinaryBufferReader reader(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    SERI::CByteStream2Obj input(&reader);
    if (auto* object = dynamic_cast<SERI::IComplexType*>(&target)) {
        std::string className;
        std::uint16_t id = 0;
        std::int32_t version = 0;
        input.readString(className).readUShort(id).readLong(version);
        // Checked before the target is touched, so a broken header leaves the object unchanged. A
        // failure in the attributes below can leave it partly filled.
        if (input.getState() != SERI::IStreamer::kStateGood) return false;
        object->setObjectId(id);
        object->setVersion(version);
        setObjectId(id);
        object->readFrom(input);
    } else {
        target.readFrom(input);
    }
    return input.getState() == SERI::IStreamer::kStateGood;
}

std::uint64_t CObjectEntryWriter::usedBytes(const fs::path& folder, const std::string& except)
{
    std::uint64_t used = 0;
    std::error_code ec;
    // The error code form does not throw: a missing folder gives 0, and an error on the way ends
    // the sum at what was counted so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        const std::string name = it->path().filename().string();
        if (name == except || it->path().extension() != ".dat" || !it->is_regular_file(sizeError)) continue;
        const std::uintmax_t size = it->file_size(sizeError);
        if (!sizeError) used += size;
    }
    return used;
}

bool CObjectEntryWriter::write(SERI::ISerializable& source)
{
    std::string bytes;
    {
        SERI::CBinaryBufferWriter writer(bytes);
        SERI::CObj2ByteStream output(&writer);
        if (auto* object = dynamic_cast<SERI::IComplexType*>(&source)) {
            output.streamComplexType(*object);
        } else {
            source.writeTo(output);
        }
        // The flush must come before the buffer's size is taken and the content is stored.
        writer.flush();
        if (output.getState() != SERI::IStreamer::kStateGood) return false;
    }
    const std::string name = fs::path(m_file).filename().string();
    // The entry's old file is left out because it is about to be replaced. With 100 bytes of
    // space, 60 used by others and 30 by the old file, new content of 40 bytes just fits.
    if (usedBytes(m_folder, name) + bytes.size() > m_userSpace || bytes.size() > CObjectEntryReader::kMaxContent) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "the content of ", m_file,
                  " does not fit into the user space");
        return false;
    }
    return FSAI::replaceFileBytes(m_file, bytes);
}

}  // namespace PLA
