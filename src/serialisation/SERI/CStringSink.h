// The string that a buffer writer fills: appends to the caller's string and calls back
// once the string has grown to a threshold, never re-entering the callback.
#pragma once

#include <cstdint>
#include <string>

namespace SERI {

class IStringBufferCB;

class CStringSink {
public:
    CStringSink(std::string& target, IStringBufferCB* callback, std::int32_t threshold);

    void append(const char* data, int length, bool notify);
    int size() const { return static_cast<int>(m_target.size()); }

private:
    std::string& m_target;
    bool m_busy = false;
    std::int32_t m_threshold;
    IStringBufferCB* m_callback;
};

}  // namespace SERI
