// The source of the sewing control's effective maximum speed: the requested maximum, or the
// fading speed while fading.
#pragma once

#include <cstdint>

namespace USC {

class CFadingSpeedLimit {
public:
    // Ends fading; the requested maximum holds.
    std::uint32_t setRequest(std::uint32_t value)
    {
        m_fading = false;
        m_requested = value;
        return value;
    }
    // A new requested maximum; while fading the fading speed still holds.
    std::uint32_t updateRequest(std::uint32_t value)
    {
        m_requested = value;
        return m_fading ? m_fadingSpeed : value;
    }
    std::uint32_t startFading(std::uint32_t value)
    {
        m_fadingSpeed = value;
        m_fading = true;
        return value;
    }
    bool isFading() const { return m_fading; }
    std::uint32_t getRequested() const { return m_requested; }

private:
    std::uint32_t m_fadingSpeed = 2147483647u;
    bool m_fading = false;
    std::uint32_t m_requested = 2147483647u;
};

}  // namespace USC
