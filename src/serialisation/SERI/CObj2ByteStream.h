// Writes serialisable objects as a compact little-endian binary stream through any typed
// writer: values only, no attribute names. A top object is its class name (16-bit length
// and bytes), its 16-bit id and 32-bit version, then its attributes in declaration order;
// a nested object is its class name or "NULL" and its attributes; a collection a 32-bit
// count and its items.
#pragma once

#include "serialisation/SERI/CSContext.h"
#include "serialisation/SERI/IOutputStreamer.h"

namespace BTI {
class ITypedWriter;
}

namespace SERI {

class CObj2ByteStream : public IOutputStreamer {
public:
    // Neither the writer nor the reference list is owned.
    explicit CObj2ByteStream(BTI::ITypedWriter* writer, CReferenceList* references = nullptr);
    // The attributes pass through the outer streamer (a file facade wrapping this one).
    CObj2ByteStream(BTI::ITypedWriter* writer, IStreamer* outer, CReferenceList* references);

    void endObject() override;
    ISerContext& beginObject() override;
    int getCurrentPos() override;
    bool isOK() override;
    void setCurrentPos(int pos) override;
    CReferenceList* getReferences() override;

    void flush() override;
    CObj2ByteStream& writeChar(char value) override;
    CObj2ByteStream& writeByteArray(const BTI::CByteArray& value) override;
    CObj2ByteStream& writeBool(bool value) override;
    CObj2ByteStream& writeUChar(unsigned char value) override;
    CObj2ByteStream& writeComplexAttribute(CComplexAttribute& attribute) override;
    CObj2ByteStream& writeString(const std::string& value) override;
    CObj2ByteStream& writeDouble(double value) override;
    CObj2ByteStream& writeFloat(float value) override;
    CObj2ByteStream& writeLong(std::int32_t value) override;
    CObj2ByteStream& writeULong(std::uint32_t value) override;
    CObj2ByteStream& writeShort(std::int16_t value) override;
    CObj2ByteStream& writeUShort(std::uint16_t value) override;
    CObj2ByteStream& writeSimpleAttribute(ISimpleAttribute& attribute) override;
    CObj2ByteStream& writeCollection(ICollectionAttribute& collection) override;
    CObj2ByteStream& writeComplexType(IComplexType& object) override;
    int writeRaw(const void* data, int length) override;

private:
    // The writer that is there and can take data, or none (the value is dropped).
    BTI::ITypedWriter* usableWriter();

    CSContext m_context;
    CReferenceList* m_references;
    BTI::ITypedWriter* m_writer;
};

}  // namespace SERI
