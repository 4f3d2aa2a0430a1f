// One record of the class catalogue: the name under which objects of a class are stored,
// the import file that holds their defaults ("D\B": object n is read from "Bn.xml"), and
// flags. With kStoreReferences set, the objects that an object of the class refers to are
// stored as objects of their own (the flag is lent to their classes while they are).
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/IComplexType.h"

namespace PLA {

class IClassClass : public SERI::IComplexType {
public:
    static constexpr std::uint32_t kStoreReferences = 1;

    virtual const std::string& getClassName() const = 0;
    virtual const std::string& getImportFileName() const = 0;
    virtual std::uint32_t getFlags() const = 0;
};

// The catalogue record as the catalogue file holds it (type "PLA_CClassClass"):
// "ClassName", "ImportFileName", "Flags".
class CClassClass : public IClassClass {
public:
    static constexpr const char* kTypeName = "PLA_CClassClass";

    CClassClass() = default;
    CClassClass(std::string className, std::string importFileName, std::uint32_t flags);

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

    const std::string& getClassName() const override { return m_className; }
    const std::string& getImportFileName() const override { return m_importFileName; }
    std::uint32_t getFlags() const override { return m_flags; }

private:
    std::uint16_t m_objectId = 0;
    std::string m_className;
    std::string m_importFileName;
    std::uint32_t m_flags = 0;
};

}  // namespace PLA
