/*
 * Finds and opens a file, then picks the inner reader that the typed reads are forwarded to.
 * openFile() decides between archive entry, full path and bare name; the constructor wraps the
 * result in a CBinaryReader or loads it into m_buffer for a CStringBufferReader. A file that
 * cannot be opened or loaded leaves m_inner null. Of the reading methods only hasMore() and
 * getBytesLeft() accept that state, so callers ask hasMore() before the first read.
 */
#include "serialisation/SERI/CBufferedFileReader.h"

#include <new>

#include "framework/MMU/CRcPtr.h"
#include "framework/TCSI/Assertion.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/SERI/CBinaryReader.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/IFileContainer.h"

namespace SERI {

namespace {

using FileReader = MMU::CRcPtr<FSAI::IReader>;

bool onDriveV(const std::string& path)
{
    return path.size() >= 2 && (path[0] == 'v' || path[0] == 'V') && path[1] == ':';
}

// Where the path below the data root begins: after "V:" and the separators that follow it.
std::size_t folderStart(const std::string& path)
{
    // A path of nothing but separators gives its full length, so openFile() sees no folder in it.
    const std::size_t start = path.find_first_not_of("\\/", onDriveV(path) ? 2 : 0);
    return start == std::string::npos ? path.size() : start;
}

bool isGood(const FileReader& file)
{
    return !file.isNull() && file->isGood();
}

FileReader openFile(const std::string& name, const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += name;
    const std::size_t lastBackslash = name.rfind('\\');
    const std::string shortName = lastBackslash == std::string::npos ? name : name.substr(lastBackslash + 1);

    // Tested before any path is tried: an archive entry is asked for by the short name alone, and
    // the folder plays no part.
    if (shortName.find('|') != std::string::npos) return IFileContainer::CFactory::getInstance().openEntry(shortName);

    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    QEL_ASSERT(files != nullptr);
    FileReader file;
    const std::size_t folderEnd = path.find_last_of("\\/");
    // A separator marks a folder only when it lies behind the root. "V:\x.txt" has its last one at
    // 2 and its start at 3, so it goes straight to the lookup by short name; "V:\dir\x.txt" has 6
    // against 3 and is opened as a path.
    if (folderEnd != std::string::npos && folderEnd > folderStart(path)) {
        file = files->openReader(1, path);
        // A folder that is there (a device's folder) holds the file or nothing: the name is
        // not looked up in the data root instead.
        if (isGood(file) || files->exists(path.substr(0, folderEnd))) return file;
    }
    return files->openReader(0, shortName);
}

}  // namespace

CBufferedFileReader::CBufferedFileReader(const std::string& name, const std::string& folder, int format)
{
    FileReader file = openFile(name, folder);
    if (!isGood(file)) return;
    if (format == kBinary) {
        m_inner = std::make_unique<CBinaryReader>(file);
        return;
    }
    if (!file->seek(0, FSAI::kFromEnd)) return;
    const std::int32_t size = file->getPosition();
    if (size < 0 || !file->seek(0, FSAI::kFromStart)) return;
    // One byte more than the file for the terminator, so an empty file still gets a buffer;
    // nothrow turns a size that cannot be allocated into a reader without input.
    m_buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
    if (!m_buffer) return;
    m_buffer[size] = '\0';
    // A file that delivers less than its size is one that cannot be read.
    if (size > 0 && file->read(m_buffer.get(), size) != size) {
        m_buffer.reset();
        return;
    }
    m_inner = std::make_unique<CStringBufferReader>(m_buffer.get(), size);
}

CBufferedFileReader::~CBufferedFileReader()
{
    // The inner reader goes first because it was built on m_buffer.
    m_inner.reset();
    m_buffer.reset();
}

// Every forwarded read needs an inner reader: without one this is a failed check, not an empty
// result.
BTI::ITypedReader& CBufferedFileReader::inner()
{
    QEL_ASSERT(m_inner != nullptr);
    return *m_inner;
}

int CBufferedFileReader::getCurrentPos()
{
    return inner().getCurrentPos();
}

bool CBufferedFileReader::hasMore()
{
    return m_inner != nullptr && m_inner->hasMore();
}

// The inner reader's return value is dropped and this object returned, so that a chain of reads
// stays on the wrapper; the other typed reads do the same.
CBufferedFileReader& CBufferedFileReader::readUChar(unsigned char& value)
{
    inner().readUChar(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readByteArray(BTI::CByteArray& value)
{
    inner().readByteArray(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readUShort(std::uint16_t& value)
{
    inner().readUShort(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readULong(std::uint32_t& value)
{
    inner().readULong(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readString(std::string& value)
{
    inner().readString(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readShort(std::int16_t& value)
{
    inner().readShort(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readLong(std::int32_t& value)
{
    inner().readLong(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readFloat(float& value)
{
    inner().readFloat(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readDouble(double& value)
{
    inner().readDouble(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readChar(char& value)
{
    inner().readChar(value);
    return *this;
}

CBufferedFileReader& CBufferedFileReader::readBool(bool& value)
{
    inner().readBool(value);
    return *this;
}

int CBufferedFileReader::readBytes(void* buffer, int length)
{
    return inner().readBytes(buffer, length);
}

int CBufferedFileReader::readRaw(void* buffer, int length)
{
    return inner().readRaw(buffer, length);
}

void CBufferedFileReader::setCurrentPos(int pos)
{
    inner().setCurrentPos(pos);
}

std::int32_t CBufferedFileReader::getBytesLeft()
{
    return m_inner ? m_inner->getBytesLeft() : 0;
}

}  // namespace SERI
