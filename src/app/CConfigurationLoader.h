// The root object of "ThreadOwnerData.xml" ("ThreadOwnerConfiguration", version 1): one map
// "SubsystemConfiguration" from owner name to item ("THM::ConfigurationItem": "Priority",
// "Shareable", "StackSize", "EventQueueSize"), bound to a map of the caller. It is also the
// factory of its items and makes nothing but those.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace MAIN {

class CConfigurationLoader : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* typeName = "ThreadOwnerConfiguration";

    // One stored item. Its "Shareable" never takes effect: it is read and written as false.
    class CItem : public SERI::IComplexType {
    public:
        static constexpr const char* typeName = "THM::ConfigurationItem";

        const char* getName() const override { return typeName; }
        void serialize(SERI::ISerContext& context) override;
        std::uint16_t getObjectId() const override { return 0; }
        void setObjectId(std::uint16_t) override {}

        std::uint32_t getPriority() const { return m_priority; }
        std::uint32_t getStackSize() const { return m_stackSize; }
        std::uint32_t getEventQueueSize() const { return m_eventQueueSize; }

    private:
        std::uint32_t m_eventQueueSize = 0;
        bool m_shareable = false;
        std::uint32_t m_priority = 0;
        std::uint32_t m_stackSize = 0;
    };
    using Map = std::map<std::string, CItem*>;

    // A null map is a failed check.
    explicit CConfigurationLoader(Map* configuration);

    const char* getName() const override { return typeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 0; }
    void setObjectId(std::uint16_t) override {}
    std::int32_t getVersion() const override { return 1; }

    // An item for "THM::ConfigurationItem"; any other type is refused with an Error line.
    SERI::IComplexType* create(const std::string& typeName) override;

private:
    Map* m_configuration;
};

}  // namespace MAIN
