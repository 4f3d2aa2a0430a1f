// The base of every serialisable class (configuration records, messages, script commands,
// stored objects). A class declares its persistent fields once, in order, in `serialize`;
// the same declaration serves reading and writing in every format.
//
//     void CFoo::serialize(SERI::ISerContext& c)
//     {
//         CBase::serialize(c);
//         SERI::stream(c, "Speed", m_speed);
//     }
//
// (SERI/Serialize.h holds the declaration helpers.)
#pragma once

#include <cstdint>

#include "serialisation/SERI/ISerializable.h"

namespace SERI {

class ISerContext;

class IComplexType : public ISerializable {
public:
    // Both directions: beginObject, serialize with the context it returns, endObject.
    IInputStreamer& readFrom(IInputStreamer& streamer) override;
    IOutputStreamer& writeTo(IOutputStreamer& streamer) override;

    virtual void serialize(ISerContext& context) = 0;
    virtual std::uint16_t getObjectId() const = 0;
    // 0 unless the class keeps a version.
    virtual std::int32_t getVersion() const;
    virtual void setObjectId(std::uint16_t id) = 0;
    // Receives the version read with the object; ignored unless the class keeps one.
    virtual void setVersion(std::int32_t version);
};

}  // namespace SERI
