/*
 * Streams a reference as its alias and an id, and enrols it with the streamer so that the object
 * behind it can be streamed later. The same enrolment happens in both directions, before the
 * content is streamed.
 */
#include "serialisation/SERI/IReference.h"

#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/Serialize.h"

namespace SERI {

IReference::IReference(const std::string& typeName, const std::string& alias, std::uint16_t referencedId)
    : m_typeName(typeName), m_alias(alias), m_referencedId(referencedId)
{
}

IInputStreamer& IReference::readFrom(IInputStreamer& streamer)
{
    // The list receives this address, not a copy, so the reference must stay alive until
    // streamReferences has run.
    streamer.addReference(this);
    return IComplexType::readFrom(streamer);
}

IOutputStreamer& IReference::writeTo(IOutputStreamer& streamer)
{
    streamer.addReference(this);
    return IComplexType::writeTo(streamer);
}

void IReference::serialize(ISerContext& context)
{
    stream(context, "Alias", m_alias);
    stream(context, "ObjectId", m_referencedId);
}

void IReference::setObject(IComplexType* object)
{
    m_object = object;
    // A null object leaves the id as it was, so the reference still tells which object it stands
    // for.
    if (object != nullptr) m_referencedId = object->getObjectId();
}

void IReference::deleteObject()
{
    delete m_object;
    m_object = nullptr;
}

// Neither the type name nor the held object takes part in the comparison.
bool IReference::operator==(const IReference& other) const
{
    return m_objectId == other.m_objectId && m_alias == other.m_alias &&
           m_referencedId == other.m_referencedId;
}

}  // namespace SERI
