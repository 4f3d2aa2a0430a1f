// The display of a running qel as a PC tool sees it: one snapshot's pixels (0x00RRGGBB, 480
// wide) over the Monitor context, a pixel of it, and a touch at a point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/DSS/DssTesting.h"
#include "messaging/SpdTesting.h"

namespace display_snapshot {

inline std::string le32(std::int32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((std::uint32_t(value) >> (8 * i)) & 0xFF);
    return out;
}

inline std::optional<std::string> snapshot(spd_testing::SpdClient& tool)
{
    if (!tool.sendMonitorMessage(85, le32(0))) return std::nullopt;
    const std::optional<std::string> reply = tool.readMonitorMessageOf(85);
    if (!reply || reply->size() <= 10) return std::nullopt;
    return dss_testing::inflated(reply->substr(10));
}

inline std::uint32_t pixel(const std::string& pixels, int x, int y)
{
    const std::size_t at = (std::size_t(y) * 480 + std::size_t(x)) * 4;
    if (at + 3 >= pixels.size()) return 0xFFFFFFFF;
    return std::uint8_t(pixels[at]) | std::uint32_t(std::uint8_t(pixels[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(pixels[at + 2])) << 16;
}

// A press and release at the point; true when the display took it.
inline bool touch(spd_testing::SpdClient& tool, int x, int y)
{
    return tool.sendMonitorMessage(85, le32(1) + le32(1) + le32(x) + le32(y)) && tool.readMonitorMessageOf(85) == le32(0);
}

}  // namespace display_snapshot
