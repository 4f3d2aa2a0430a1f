/*
 * Appends data to the caller's string and, when asked to notify, runs the callback while the
 * string is at or above the threshold.
 */
#include "serialisation/SERI/CStringSink.h"

#include "serialisation/SERI/IStringBufferCB.h"

namespace SERI {

CStringSink::CStringSink(std::string& target, IStringBufferCB* callback, std::int32_t threshold)
    : m_target(target), m_threshold(threshold), m_callback(callback)
{
}

void CStringSink::append(const char* data, int length, bool notify)
{
    if (length <= 0) return;
    m_target.append(data, static_cast<std::size_t>(length));
    // The size already includes the new data: 90 characters plus 15 reach a threshold of 100.
    // m_busy keeps appends made inside the callback from calling it again.
    if (notify && m_callback && size() >= m_threshold && !m_busy) {
        m_busy = true;
        m_callback->onThreshold();
        m_busy = false;
    }
}

}  // namespace SERI
