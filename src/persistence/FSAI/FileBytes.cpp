/*
 * Reads a whole file into a string, replaces a whole file by a string and computes a CRC-32. Both
 * transfers get their reader or writer from the installed factory and fail when there is none.
 * replaceFileBytes commits through the writer's close and then uses readFileBytes to check what
 * was stored.
 */
#include "persistence/FSAI/FileBytes.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/FSAI/IWriter.h"

namespace FSAI {

bool readFileBytes(const std::string& path, std::string& bytes, std::size_t limit)
{
    bytes.clear();
    IAbstractFactory* files = IAbstractFactory::getInstance();
    if (files == nullptr) return false;
    MMU::CRcPtr<IReader> reader(files->openReader(path));
    if (reader.isNull() || !reader->isGood()) return false;
    char block[16384];
    // The short read at the end of the data clears the good flag and ends the loop, so its bytes
    // must still be appended.
    while (reader->isGood()) {
        const std::int32_t n = reader->read(block, static_cast<std::int32_t>(sizeof block));
        if (n > 0) bytes.append(block, static_cast<std::size_t>(n));
        // Checked after each block, so the string outgrows the limit by one block at most; a file
        // of exactly limit bytes passes.
        if (bytes.size() > limit) {
            bytes.clear();
            return false;
        }
    }
    // An error in the middle is no end of the file: what came before it is not the file.
    if (reader->hasFailed()) {
        bytes.clear();
        return false;
    }
    return true;
}

bool replaceFileBytes(const std::string& path, const std::string& bytes)
{
    IAbstractFactory* files = IAbstractFactory::getInstance();
    if (files == nullptr) return false;
    {
        std::unique_ptr<IWriter> writer(files->openWriter(path, true));
        if (writer == nullptr || !writer->isGood()) return false;
        std::size_t done = 0;
        while (done < bytes.size() && writer->isGood()) {
            // Pieces of at most 1 MiB keep the count within the writer's 32-bit parameter.
            const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 20);
            const std::int32_t n = writer->write(bytes.data() + done, static_cast<std::int32_t>(chunk));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done != bytes.size() || !writer->isGood()) {
            writer->discard();
            return false;
        }
        if (!writer->close()) return false;  // closing puts the file in place
    }
    std::string stored;
    // With the new size as the limit, a longer stored file already fails in the read.
    return readFileBytes(path, stored, bytes.size()) && stored == bytes;
}

std::uint32_t crcOfBytes(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace FSAI
