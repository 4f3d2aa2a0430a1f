// A PC tool's side of the parameter controller (protocol id 1) on a serial-protocol client:
// listen and change requests as little-endian 32-bit fields, answers as their text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "messaging/SpdTesting.h"

namespace tension_testing {

class PacTool {
public:
    static constexpr std::uint8_t kId = 1;

    explicit PacTool(spd_testing::SpdClient& client) : m_client(client) {}

    bool listen(std::int32_t id) { return m_client.sendMessage(kId, le32(1) + le32(id)); }
    bool change(std::int32_t id, std::int32_t value) { return m_client.sendMessage(kId, le32(3) + le32(id) + le32(value)); }
    // The text of the next answer ("4 <id> <value>"); "" when none came in time.
    std::string answer(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const std::optional<std::string> message = m_client.readMessageOf(kId, limit);
        return message ? textOf(*message) : "";
    }
    // The text of an answer's message.
    static std::string textOf(const std::string& message)
    {
        if (message.size() < 2) return "";
        const std::size_t length = static_cast<unsigned char>(message[0]) | static_cast<unsigned char>(message[1]) << 8;
        return message.substr(2, length);
    }
    // Reads answers until one is the text; false when it did not come.
    bool awaitAnswer(const std::string& text)
    {
        for (int i = 0; i < 10; ++i) {
            const std::string got = answer();
            if (got == text) return true;
            if (got.empty()) return false;
        }
        return false;
    }

private:
    static std::string le32(std::int32_t value)
    {
        const auto bits = static_cast<std::uint32_t>(value);
        std::string bytes;
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
        return bytes;
    }

    spd_testing::SpdClient& m_client;
};

}  // namespace tension_testing
