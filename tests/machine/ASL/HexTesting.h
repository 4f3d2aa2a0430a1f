// Intel HEX text for the firmware tests: records with their checksums, and whole images of
// consecutive data records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hex_testing {

// ":" count, address, type, the data, the checksum, CR LF; a checksum offset spoils it.
inline std::string record(std::uint32_t address, const std::vector<std::uint8_t>& data, std::uint32_t type = 0,
                          std::uint8_t spoil = 0)
{
    char field[16];
    std::string text = ":";
    std::uint32_t sum = static_cast<std::uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(field, sizeof field, "%02X%04X%02X", static_cast<unsigned>(data.size()), address & 0xFFFF, type);
    text += field;
    for (std::uint8_t byte : data) {
        std::snprintf(field, sizeof field, "%02X", byte);
        text += field;
        sum += byte;
    }
    std::snprintf(field, sizeof field, "%02X", static_cast<unsigned>(((0x100 - (sum & 0xFF)) + spoil) & 0xFF));
    return text + field + "\r\n";
}

inline std::string endOfFile()
{
    return record(0, {}, 1);
}

// count data bytes from the address (byte i is i * 7 + 3), in records of 16, then the end.
inline std::string image(std::uint32_t address, std::size_t count)
{
    std::string text;
    for (std::size_t at = 0; at < count; at += 16) {
        std::vector<std::uint8_t> data;
        for (std::size_t i = at; i < count && i < at + 16; ++i) data.push_back(static_cast<std::uint8_t>(i * 7 + 3));
        text += record(address + static_cast<std::uint32_t>(at), data);
    }
    return text + endOfFile();
}

inline std::uint8_t imageByte(std::size_t index)
{
    return static_cast<std::uint8_t>(index * 7 + 3);
}

}  // namespace hex_testing
