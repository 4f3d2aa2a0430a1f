// What the display snapshot tests share: the pixels of a snapshot's zlib stream.
#pragma once

#include <zlib.h>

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

}  // namespace dss_testing
