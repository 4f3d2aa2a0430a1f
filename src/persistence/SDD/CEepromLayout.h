// Where things lie in the 4096-byte EEPROM image (all numbers little-endian):
//
//   0     7  "HALVORN"                   7    1  layout version (1)
//   8   184  header fields 0..45, field i at 8 + 4i; fields 4..12 are the primary
//            stitch-counter values 1..9
//   192   4  crc32 of the primary counter values (bytes 24..59)
//   196  36  backup copy of the counter values   232   4  its crc32
//   256   4  parameter block size S: deflated length (written with the block in one
//            transfer), -1 in images whose write of the block was cut short,
//            0 for none
//   260   S  the parameter block as a zlib stream, ending before the service data
//   2496 1600 service data, which only formatting without keep touches
#pragma once

#include <cstdint>

namespace SDD::EepromLayout {

constexpr std::uint32_t kImageSize = 4096;
constexpr char kMagic[7] = {'H', 'A', 'L', 'V', 'O', 'R', 'N'};
constexpr std::uint32_t kMagicSize = 7;
constexpr unsigned char kVersion = 1;
constexpr std::uint32_t kHeaderSize = 8;

constexpr std::int32_t kFieldCount = 46;
constexpr std::uint32_t fieldOffset(std::int32_t index) { return 8 + 4 * static_cast<std::uint32_t>(index); }
constexpr std::int32_t kFirstCounterField = 4;
constexpr std::int32_t kLastCounterField = 12;
constexpr std::int32_t kFieldContrast = 2;
constexpr std::int32_t kFieldBrightness = 3;
constexpr std::int32_t kFieldResumeStitch = 14;
constexpr std::int32_t kInitialContrast = 35;
constexpr std::int32_t kInitialBrightness = 85;
constexpr std::int32_t kNoResumeStitch = -1;

constexpr std::uint32_t kCounterSize = 36;
constexpr std::uint32_t kPrimaryCounter = fieldOffset(kFirstCounterField);
constexpr std::uint32_t kPrimaryCrc = 192;
constexpr std::uint32_t kBackupCounter = 196;
constexpr std::uint32_t kBackupCrc = 232;

constexpr std::uint32_t kParamSize = 256;
constexpr std::uint32_t kParamData = 260;
constexpr std::uint32_t kServiceData = 2496;
constexpr std::uint32_t kServiceSize = kImageSize - kServiceData;
// Largest block the caller may hand in, and largest stored (deflated) block.
constexpr std::uint32_t kMaxParamBlock = kServiceData - kParamSize;
constexpr std::uint32_t kMaxStoredBlock = kServiceData - kParamData;
constexpr std::int32_t kWriteInProgress = -1;

}  // namespace SDD::EepromLayout
