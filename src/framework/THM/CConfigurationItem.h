// One entry of the thread configuration: the priority (0 highest to 31), stack size and
// event-queue capacity of a thread owner's worker thread. Items are never shareable, whatever
// the stored configuration says; items made up at run time are marked as such.
#pragma once

#include <cstdint>

namespace THM {

class CConfigurationItem {
public:
    enum EOrigin { kMadeUp, kFromFile };

    CConfigurationItem(std::uint32_t priority, std::uint32_t stackSize, std::uint32_t eventQueueSize,
                       EOrigin origin = kMadeUp);

    std::uint32_t getPriority() const { return m_priority; }
    std::uint32_t getStackSize() const { return m_stackSize; }
    std::uint32_t getEventQueueSize() const { return m_eventQueueSize; }
    bool isShareable() const { return m_shareable; }
    bool isFromFile() const { return m_fromFile; }
    // The Windows thread priority of the configured one: 0-10 +2, 11-20 +1, 21-26 0, 27-28 -1,
    // 29-30 -2, above -15.
    std::int32_t getOSPriority() const { return toOSPriority(m_priority); }
    static std::int32_t toOSPriority(std::uint32_t priority);

private:
    std::uint32_t m_eventQueueSize;
    bool m_fromFile;
    bool m_shareable = false;
    std::uint32_t m_priority;
    std::uint32_t m_stackSize;
};

}  // namespace THM
