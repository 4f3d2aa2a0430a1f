// A reference to a separately stored object: streamed like any object but carrying only
// the stored type (the alias) and the id of the referenced object. It registers itself
// with the streamer, which streams the referenced object after the main object
// (streamReferences). A reference never deletes its object except through deleteObject.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/SERI/IComplexType.h"

namespace SERI {

class IReference : public IComplexType {
public:
    explicit IReference(const std::string& typeName = std::string(), const std::string& alias = std::string(),
                        std::uint16_t referencedId = 0);

    IInputStreamer& readFrom(IInputStreamer& streamer) override;
    const char* getName() const override { return m_typeName.c_str(); }
    IOutputStreamer& writeTo(IOutputStreamer& streamer) override;
    // "Alias", then "ObjectId" (the referenced id).
    void serialize(ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    std::int32_t getVersion() const override { return 0; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    void setVersion(std::int32_t) override {}

    virtual IComplexType* getObject() const { return m_object; }
    // The object to read the referenced object into (created or already held), or none.
    virtual IComplexType* getObjectForReading() = 0;
    // Keeps the object; a given object's id becomes the referenced id.
    virtual void setObject(IComplexType* object);
    virtual void deleteObject();

    const std::string& getAlias() const { return m_alias; }
    void setAlias(const std::string& alias) { m_alias = alias; }
    std::uint16_t getReferencedId() const { return m_referencedId; }
    void setReferencedId(std::uint16_t id) { m_referencedId = id; }

    bool operator==(const IReference& other) const;

private:
    std::string m_typeName;
    std::uint16_t m_objectId = 0;
    IComplexType* m_object = nullptr;
    std::string m_alias;
    std::uint16_t m_referencedId;
};

}  // namespace SERI
