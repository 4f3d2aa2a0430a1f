// The writing side of the streamers: the value writes a simple attribute calls for its
// type and the structural writes the structural operations dispatch to. Every write
// returns the streamer itself.
#pragma once

#include <string>

#include "serialisation/SERI/IStreamer.h"

namespace BTI {
class CByteArray;
class ITypedWriter;
}

namespace SERI {

class IOutputStreamer : public IStreamer {
public:
    IStreamer& streamSerializable(ISerializable& object) override;
    void streamComplexAttribute(CComplexAttribute& attribute) override;
    void streamCollection(ICollectionAttribute& collection) override;
    void streamComplexType(IComplexType& object) override;
    void streamSimpleAttribute(ISimpleAttribute& attribute) override;
    // Writes each referenced object with its header, in list order, while the state is good.
    void streamReferences() override;
    // No effect unless a streamer can move its position.
    void setCurrentPos(int pos) override;

    virtual void flush() = 0;
    // Written as the double raw / 2048.
    virtual IOutputStreamer& writeFixedPoint(CFixedPoint value);
    virtual IOutputStreamer& writeChar(char value) = 0;
    virtual IOutputStreamer& writeByteArray(const BTI::CByteArray& value) = 0;
    virtual IOutputStreamer& writeBool(bool value) = 0;
    virtual IOutputStreamer& writeUChar(unsigned char value) = 0;
    virtual IOutputStreamer& writeComplexAttribute(CComplexAttribute& attribute) = 0;
    virtual IOutputStreamer& writeString(const std::string& value) = 0;
    virtual IOutputStreamer& writeDouble(double value) = 0;
    virtual IOutputStreamer& writeFloat(float value) = 0;
    virtual IOutputStreamer& writeLong(std::int32_t value) = 0;
    virtual IOutputStreamer& writeULong(std::uint32_t value) = 0;
    virtual IOutputStreamer& writeShort(std::int16_t value) = 0;
    virtual IOutputStreamer& writeUShort(std::uint16_t value) = 0;
    // The object's writeTo with this streamer (its attributes, no header).
    virtual IOutputStreamer& writeSerializable(ISerializable& object);
    virtual IOutputStreamer& writeSimpleAttribute(ISimpleAttribute& attribute) = 0;
    virtual IOutputStreamer& writeCollection(ICollectionAttribute& collection) = 0;
    virtual IOutputStreamer& writeComplexType(IComplexType& object) = 0;
    // Raw bytes; returns the count taken.
    virtual int writeRaw(const void* data, int length) = 0;

protected:
    // The check after each structural write: a writer that failed sets state 2 and is
    // reported once, at the writer's position.
    void checkWriter(BTI::ITypedWriter& writer);
};

}  // namespace SERI
