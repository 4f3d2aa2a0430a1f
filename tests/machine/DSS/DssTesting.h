// What the display snapshot tests share: the pixels of a snapshot's zlib stream, and a PC
// tool's snapshot of the running program's display.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dss_testing {

// The inflated bytes; nothing unless the stream is one whole zlib stream to its last byte.
inline std::optional<std::string> inflated(const std::string& stream)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    std::string out;
    char buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? std::optional<std::string>(std::move(out)) : std::nullopt;
}

// The 4 bytes of a 32-bit value, low byte first.
inline std::string le32(std::int32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((std::uint32_t(value) >> (8 * i)) & 0xFF);
    return out;
}

// The pixels of one snapshot that the tool's client takes (0x00RRGGBB, 480 wide).
template <class Client>
std::optional<std::string> snapshot(Client& tool)
{
    if (!tool.sendMonitorMessage(85, le32(0))) return std::nullopt;
    const std::optional<std::string> reply = tool.readMonitorMessageOf(85);
    if (!reply || reply->size() <= 10) return std::nullopt;
    return inflated(reply->substr(10));
}

inline std::uint32_t pixel(const std::string& pixels, int x, int y)
{
    const std::size_t at = (std::size_t(y) * 480 + std::size_t(x)) * 4;
    if (at + 3 >= pixels.size()) return 0xFFFFFFFF;
    return std::uint8_t(pixels[at]) | std::uint32_t(std::uint8_t(pixels[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(pixels[at + 2])) << 16;
}

}  // namespace dss_testing
