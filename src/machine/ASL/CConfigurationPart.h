// A nested configuration part kept as named texts, for a package object that reads its part
// of the stitch-regulation record itself once it exists: the attributes it names are read and
// written unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexType.h"

namespace ASL {

class CConfigurationPart : public SERI::IComplexType {
public:
    CConfigurationPart(const char* typeName, std::vector<const char*> attributes)
        : m_typeName(typeName), m_attributes(std::move(attributes)), m_values(m_attributes.size())
    {
    }
    const char* getName() const override { return m_typeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}
    // The text of the attribute; empty when it has none.
    std::string get(const char* attribute) const;

private:
    const char* m_typeName;
    std::vector<const char*> m_attributes;
    std::vector<std::string> m_values;
};

}  // namespace ASL
