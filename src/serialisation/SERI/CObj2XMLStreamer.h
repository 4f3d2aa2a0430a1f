// Writes one serialisable object as object XML, the indented self-describing text of
// messages and script results: the class as an element with its id and version, each
// simple attribute as a child element holding its value, each collection as an element
// with its item count, each nested object as an element naming its class in "TYPE".
// Two blanks per level, CR LF line ends, values in the text writer's form.
//
//     std::string text;
//     SERI::CStringBufferWriter writer(text);
//     SERI::CObj2XMLStreamer streamer(&writer);
//     streamer.streamComplexType(object);
//     writer.flush();
#pragma once

#include "serialisation/SERI/CSContext.h"
#include "serialisation/SERI/IOutputStreamer.h"

namespace BTI {
class ITypedWriter;
}

namespace SERI {

class CObj2XMLStreamer : public IOutputStreamer {
public:
    // Neither the writer (a text writer) nor the reference list is owned.
    explicit CObj2XMLStreamer(BTI::ITypedWriter* writer, CReferenceList* references = nullptr);
    // The attributes pass through the outer streamer (a file facade wrapping this one).
    CObj2XMLStreamer(BTI::ITypedWriter* writer, IStreamer* outer, CReferenceList* references);

    void endObject() override;
    ISerContext& beginObject() override;
    int getCurrentPos() override;
    bool isOK() override;
    void setCurrentPos(int pos) override;
    CReferenceList* getReferences() override;

    void flush() override;
    CObj2XMLStreamer& writeChar(char value) override;
    // Quoted Base64 text.
    CObj2XMLStreamer& writeByteArray(const BTI::CByteArray& value) override;
    CObj2XMLStreamer& writeBool(bool value) override;
    CObj2XMLStreamer& writeUChar(unsigned char value) override;
    CObj2XMLStreamer& writeComplexAttribute(CComplexAttribute& attribute) override;
    // Quoted with a backslash before '"' and '\'; "<" and "&" as entities, so that the
    // document stays well-formed whatever the text holds.
    CObj2XMLStreamer& writeString(const std::string& value) override;
    CObj2XMLStreamer& writeDouble(double value) override;
    CObj2XMLStreamer& writeFloat(float value) override;
    CObj2XMLStreamer& writeLong(std::int32_t value) override;
    CObj2XMLStreamer& writeULong(std::uint32_t value) override;
    CObj2XMLStreamer& writeShort(std::int16_t value) override;
    CObj2XMLStreamer& writeUShort(std::uint16_t value) override;
    CObj2XMLStreamer& writeSimpleAttribute(ISimpleAttribute& attribute) override;
    CObj2XMLStreamer& writeCollection(ICollectionAttribute& collection) override;
    CObj2XMLStreamer& writeComplexType(IComplexType& object) override;
    int writeRaw(const void* data, int length) override;

private:
    // The indentation unit once per level of the current depth.
    void writeIndent();
    BTI::ITypedWriter& writer();
    // The writer when it still takes values, else none (a missing one is a failed check).
    BTI::ITypedWriter* usableWriter();

    std::int32_t m_depth = 0;
    CSContext m_context;
    CReferenceList* m_references;
    BTI::ITypedWriter* m_writer;
};

}  // namespace SERI
