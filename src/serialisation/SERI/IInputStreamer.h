// The reading side of the streamers: the value reads a simple attribute calls for its
// type and the structural reads the structural operations dispatch to. A value read stores
// into the variable given; one that cannot deliver leaves the variable unchanged.
#pragma once

#include <string>

#include "serialisation/SERI/IStreamer.h"

namespace BTI {
class CByteArray;
class ITypedReader;
}  // namespace BTI

namespace SERI {

class IInputStreamer : public IStreamer {
public:
    // Deepest nesting of created objects a reader of outside data follows.
    static constexpr int kMaxNesting = 64;

    IStreamer& streamSerializable(ISerializable& object) override;
    void streamComplexAttribute(CComplexAttribute& attribute) override;
    void streamCollection(ICollectionAttribute& collection) override;
    void streamComplexType(IComplexType& object) override;
    void streamSimpleAttribute(ISimpleAttribute& attribute) override;
    // Reads each referenced object into the object its reference gives for reading and
    // hands the result (possibly none) back to the reference, while the state is good.
    void streamReferences() override;
    // No effect unless a streamer can move its position.
    void setCurrentPos(int pos) override;

    // Read as a double, times 2048, truncated toward zero.
    virtual IInputStreamer& readFixedPoint(CFixedPoint& value);
    virtual IInputStreamer& readChar(char& value) = 0;
    virtual IInputStreamer& readByteArray(BTI::CByteArray& value) = 0;
    virtual IInputStreamer& readFloat(float& value) = 0;
    virtual IInputStreamer& readUShort(std::uint16_t& value) = 0;
    virtual IInputStreamer& readULong(std::uint32_t& value) = 0;
    virtual IInputStreamer& readString(std::string& value) = 0;
    virtual IInputStreamer& readShort(std::int16_t& value) = 0;
    virtual IInputStreamer& readLong(std::int32_t& value) = 0;
    virtual IInputStreamer& readDouble(double& value) = 0;
    virtual IInputStreamer& readUChar(unsigned char& value) = 0;
    virtual IInputStreamer& readBool(bool& value) = 0;
    virtual IInputStreamer& readComplexAttribute(CComplexAttribute& attribute) = 0;
    virtual IInputStreamer& readCollection(ICollectionAttribute& collection) = 0;
    virtual IInputStreamer& readSimpleAttribute(ISimpleAttribute& attribute) = 0;
    virtual IInputStreamer& readComplexType(IComplexType& object) = 0;
    // The object's readFrom with this streamer (its attributes, no header).
    virtual IInputStreamer& readSerializable(ISerializable& object);
    // Raw bytes; returns the count delivered.
    virtual int readRaw(void* buffer, int length) = 0;

protected:
    // After the type name of a nested object: "NULL" empties a creating attribute (a fixed
    // one cannot be null); any other name has the attribute make its object, which is then
    // read, at most kMaxNesting levels deep. False when the name does not fit the attribute.
    bool readNestedObject(CComplexAttribute& attribute, const std::string& typeName);
    // Whether the rest of the input can hold a collection of count items: every item takes
    // at least one byte or character, so a larger count (or a negative one) comes from
    // damaged input and must be refused before anything is sized.
    static bool countFits(std::int32_t count, BTI::ITypedReader& reader);
    // Input ended where an object, nested object or collection was due: the Error line
    // (text such as "Reader-Error while streaming IComplexType: ", then the name), state 2.
    void failExhausted(const char* text, const char* name);
    // A read that could not deliver: state 2 and the read/write report, once.
    void failRead(const char* name);
    // Input that does not fit: state 3 and the bad-format report at the current position.
    void failFormat(const char* name);
    // A string read from outside text goes into value unless it is longer than a binary
    // stream can carry (kMaxStringLength): then value stays as it was and the state turns
    // to 3, with an Error line.
    void takeString(std::string&& text, std::string& value);

private:
    int m_nesting = 0;
};

}  // namespace SERI
