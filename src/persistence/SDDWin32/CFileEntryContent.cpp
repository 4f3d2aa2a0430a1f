#include "persistence/SDDWin32/CFileEntryContent.h"

#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileInput.h"
#include "serialisation/SERI/CTextFileOutput.h"
#include "serialisation/SERI/IComplexType.h"

namespace SDDWin32 {

int entryFileFormat(const std::string& path)
{
    if (path.size() >= 4 && UTIL::equalsIgnoreCase(path.substr(path.size() - 4).c_str(), ".usd")) {
        return SERI::kFormatXMLENV;
    }
    return SERI::formatOfPath(path);
}

bool CFileEntryReader::read(SERI::ISerializable& target)
{
    SERI::CTextFileInput input(m_path, entryFileFormat(m_path));
    if (!input.isOK()) return false;
    if (auto* object = dynamic_cast<SERI::IComplexType*>(&target)) {
        input.streamComplexType(*object);
        setObjectId(object->getObjectId());
    } else {
        target.readFrom(input);
    }
    return input.getState() == SERI::IStreamer::kStateGood;
}

bool CFileEntryWriter::write(SERI::ISerializable& source)
{
    SERI::CTextFileOutput output(m_path, entryFileFormat(m_path));
    if (!output.isOK()) return false;
    if (auto* object = dynamic_cast<SERI::IComplexType*>(&source)) {
        output.streamComplexType(*object);
    } else {
        source.writeTo(output);
    }
    return output.getState() == SERI::IStreamer::kStateGood && output.close();
}

}  // namespace SDDWin32
