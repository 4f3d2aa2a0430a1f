/*
 * Answers questions about limits and size by looking the named window up in the manager on each
 * call, so nothing is cached here.
 */
#include "machine/UMS/CWindowData.h"

#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CWindowEncoderManager.h"

namespace UMS {

bool CWindowData::getWindowLimits(const std::string& windowName, std::int16_t& start, std::int16_t& stop)
{
    CManager2Encoder* window = m_manager != nullptr ? m_manager->getWindow(windowName) : nullptr;
    // On false, start and stop keep the caller's values.
    if (window == nullptr) return false;
    start = static_cast<std::int16_t>(window->getStart());
    stop = static_cast<std::int16_t>(window->getStop());
    return true;
}

std::int16_t CWindowData::getWindowSize(const std::string& windowName)
{
    CManager2Encoder* window = m_manager != nullptr ? m_manager->getWindow(windowName) : nullptr;
    // A missing manager or unknown name gives -1.
    return window != nullptr ? static_cast<std::int16_t>(window->getSize()) : std::int16_t(-1);
}

}  // namespace UMS
