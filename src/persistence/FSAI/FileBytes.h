// Whole-file transfers through the file-access factory, for the small files that are read
// and replaced as one piece (stored-object archives, the EEPROM image, catalogues), and
// the checksum their records carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FSAI {

// The whole file into bytes. False when no factory is installed, the file cannot be
// opened, a read fails before its end, or it holds more than limit bytes (bytes is then
// empty).
bool readFileBytes(const std::string& path, std::string& bytes, std::size_t limit);

// Replaces the file by the bytes: written to a temporary file, flushed and moved into the
// file's place by the factory's writer, then read back and compared. False (the old file
// left as it was, or an unusable copy detected) when any step fails.
bool replaceFileBytes(const std::string& path, const std::string& bytes);

// The CRC-32 of the bytes (zlib's crc32, starting from 0).
std::uint32_t crcOfBytes(const std::string& bytes);

}  // namespace FSAI
