// The root object of "ThreadOwnerData.xml" ("ThreadOwnerConfiguration", version 1): one map
// "SubsystemConfiguration" from owner name to item, bound to the thread manager's map. It is
// also the factory of its items and makes nothing but "THM::ConfigurationItem".
#pragma once

#include <map>
#include <string>

#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/IComplexTypeFactory.h"

namespace THM {

class CConfigurationItem;

class CConfigurationLoader : public SERI::IComplexType, public SERI::IComplexTypeFactory {
public:
    static constexpr const char* typeName = "ThreadOwnerConfiguration";
    using Map = std::map<std::string, CConfigurationItem*>;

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

}  // namespace THM
