// One entry of the thread configuration: the priority (0 highest to 31), stack size and
// event-queue capacity of a thread owner's worker thread. Items read from "ThreadOwnerData.xml"
// are never shareable, whatever the file says; items made up at run time are marked as such.
#pragma once

#include <cstdint>

#include "serialisation/SERI/IComplexType.h"

namespace THM {

class CConfigurationItem : public SERI::IComplexType {
public:
    static constexpr const char* typeName = "THM::ConfigurationItem";

    // As the class factory makes it: priority 0, stack 0, capacity 0, from the file.
    CConfigurationItem() = default;
    // An item made up at run time.
    CConfigurationItem(std::uint32_t priority, std::uint32_t stackSize, std::uint32_t eventQueueSize);

    const char* getName() const override { return typeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}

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
    std::uint32_t m_eventQueueSize = 0;
    bool m_fromFile = true;
    bool m_shareable = false;
    std::uint16_t m_version = 0;
    std::uint32_t m_priority = 0;
    std::uint32_t m_stackSize = 0;
};

}  // namespace THM
