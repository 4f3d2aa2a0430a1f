// Writes serialisable objects as indented, line-oriented text through a text typed writer
// (CR LF line ends, two blanks per level): a top object is its class name and id on one
// line followed by its attributes one level deeper and an empty line; each simple
// attribute is "Name=value"; a collection "Name count =items"; a nested object
// "Name=Class" followed by its attributes, or "Name=NULL".
#pragma once

#include "serialisation/SERI/CSContext.h"
#include "serialisation/SERI/IOutputStreamer.h"

namespace BTI {
class ITypedWriter;
}

namespace SERI {

class CObj2StringStreamer : public IOutputStreamer {
public:
    // Neither the writer nor the reference list is owned.
    explicit CObj2StringStreamer(BTI::ITypedWriter* writer, CReferenceList* references = nullptr);
    // The attributes pass through the outer streamer (a file facade wrapping this one).
    CObj2StringStreamer(BTI::ITypedWriter* writer, IStreamer* outer, CReferenceList* references);

    void endObject() override;
    ISerContext& beginObject() override;
    int getCurrentPos() override;
    // The writer alone decides; the stream state is not consulted.
    bool isOK() override;
    void setCurrentPos(int pos) override;
    CReferenceList* getReferences() override;

    void flush() override;
    CObj2StringStreamer& writeChar(char value) override;
    CObj2StringStreamer& writeByteArray(const BTI::CByteArray& value) override;
    CObj2StringStreamer& writeBool(bool value) override;
    CObj2StringStreamer& writeUChar(unsigned char value) override;
    CObj2StringStreamer& writeComplexAttribute(CComplexAttribute& attribute) override;
    CObj2StringStreamer& writeString(const std::string& value) override;
    CObj2StringStreamer& writeDouble(double value) override;
    CObj2StringStreamer& writeFloat(float value) override;
    CObj2StringStreamer& writeLong(std::int32_t value) override;
    CObj2StringStreamer& writeULong(std::uint32_t value) override;
    CObj2StringStreamer& writeShort(std::int16_t value) override;
    CObj2StringStreamer& writeUShort(std::uint16_t value) override;
    CObj2StringStreamer& writeSimpleAttribute(ISimpleAttribute& attribute) override;
    CObj2StringStreamer& writeCollection(ICollectionAttribute& collection) override;
    CObj2StringStreamer& writeComplexType(IComplexType& object) override;
    int writeRaw(const void* data, int length) override;

private:
    BTI::ITypedWriter& writer();
    BTI::ITypedWriter* usableWriter();
    void writeText(const char* text);
    void writeIndent();
    void writeNewLine();

    std::int32_t m_level = 0;
    CSContext m_context;
    CReferenceList* m_references;
    BTI::ITypedWriter* m_writer;
};

}  // namespace SERI
