/*
 * Moves a serialisable between memory and an entry's file. A dynamic_cast to IComplexType decides
 * the way: an object is streamed in the format of the file name, anything else handles the raw
 * bytes itself.
 */
#include "persistence/SDDWin32/CFileEntryContent.h"

#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/CTextFileOutput.h"
#include "serialisation/SERI/IComplexType.h"

namespace SDDWin32 {

int entryFileFormat(const std::string& path)
{
    // Tested before formatOfPath, which goes by other extensions; the size check keeps substr
    // within a short path.
    if (path.size() >= 4 && UTIL::equalsIgnoreCase(path.substr(path.size() - 4).c_str(), ".usd")) {
        return SERI::kFormatXMLENV;
    }
    return SERI::formatOfPath(path);
}

bool CFileEntryReader::read(SERI::ISerializable& target)
{
    auto* object = dynamic_cast<SERI::IComplexType*>(&target);
    // A plain serialisable takes the file's bytes as they are, whatever the name.
    SERI::CTextFileInput input(m_path, object != nullptr ? entryFileFormat(m_path) : SERI::kFormatBinary);
    if (!input.isOK()) return false;
    if (object != nullptr) {
        input.streamComplexType(*object);
        // Taken after streaming, so the reader reports the id the object has once loaded.
        setObjectId(object->getObjectId());
    } else {
        target.readFrom(input);
    }
    return input.getState() == SERI::IStreamer::kStateGood;
}

bool CFileEntryWriter::write(SERI::ISerializable& source)
{
    auto* object = dynamic_cast<SERI::IComplexType*>(&source);
    SERI::CTextFileOutput output(m_path, object != nullptr ? entryFileFormat(m_path) : SERI::kFormatBinary);
    if (!output.isOK()) return false;
    if (object != nullptr) {
        output.streamComplexType(*object);
    } else {
        source.writeTo(output);
    }
    // A stream that went bad is not closed here; a good one counts as written only if close
    // succeeds too.
    return output.getState() == SERI::IStreamer::kStateGood && output.close();
}

}  // namespace SDDWin32
