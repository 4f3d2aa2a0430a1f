/*
 * Runs a complex object's content through a streamer; reading and writing share one template, so
 * both directions visit the fields in the order in which serialize declares them.
 */
#include "serialisation/SERI/IComplexType.h"

#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace SERI {

ISerializable::~ISerializable() = default;

namespace {

template <class Streamer>
Streamer& streamContent(IComplexType& object, Streamer& streamer)
{
    ISerContext& context = streamer.beginObject();
    object.serialize(context);
    // Called whatever stream state serialize left behind, so the level opened above is closed
    // again.
    streamer.endObject();
    return streamer;
}

}  // namespace

IInputStreamer& IComplexType::readFrom(IInputStreamer& streamer)
{
    return streamContent(*this, streamer);
}

IOutputStreamer& IComplexType::writeTo(IOutputStreamer& streamer)
{
    return streamContent(*this, streamer);
}

std::int32_t IComplexType::getVersion() const
{
    return 0;
}

void IComplexType::setVersion(std::int32_t) {}

}  // namespace SERI
