// Writes serialisable objects as XMLENV, the XML of configuration files, data files and
// command scripts: plain element lines without indentation, <Class ID="0" VERSION="0">
// around an object, values as element text, collections as plain elements whose simple
// items stand in "e" elements, nested objects naming their class in "v"; a null nested
// object writes nothing. Texts are escaped so that any value survives a standard XML
// parser and CXMLENV2ObjStreamer alike. The streamer is its own serialisation context
// (format 2). A file holds its objects inside one top element, "root" in files of the
// text-file facade:
//
//     std::string text;
//     SERI::CStringBufferWriter writer(text);
//     SERI::CUtilities::writeText("<root>\r\n", writer);
//     SERI::CObj2XMLENVStreamer streamer(&writer);
//     streamer.streamComplexType(object);
//     SERI::CUtilities::writeEndTag("root", writer);
//     writer.flush();
#pragma once

#include "serialisation/SERI/IOutputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace BTI {
class ITypedWriter;
}

namespace SERI {

class CObj2XMLENVStreamer : public IOutputStreamer, public ISerContext {
public:
    // Neither the writer (a text writer) nor the reference list is owned.
    explicit CObj2XMLENVStreamer(BTI::ITypedWriter* writer, CReferenceList* references = nullptr);

    // The streamer's own context part.
    ISerContext& beginObject() override;
    void endObject() override;
    int getCurrentPos() override;
    bool isOK() override;
    void setCurrentPos(int pos) override;
    CReferenceList* getReferences() override;

    // The context part: format 2, no elements to ask about, attributes to the streamer's
    // structural operations (state checked).
    void reserved() override;
    int getFormat() override;
    bool hasElement(const std::string& name) override;
    void streamCollection(ICollectionAttribute& collection) override;
    void streamComplexAttribute(CComplexAttribute& attribute) override;
    void streamSimpleAttribute(ISimpleAttribute& attribute) override;

    // Values stand as they are inside a simple attribute's element; the items of a
    // simple collection each get an "e" element of their own.
    void flush() override;
    CObj2XMLENVStreamer& writeChar(char value) override;
    // Quoted Base64 text (CR LF after every 76 characters).
    CObj2XMLENVStreamer& writeByteArray(const BTI::CByteArray& value) override;
    CObj2XMLENVStreamer& writeBool(bool value) override;
    CObj2XMLENVStreamer& writeUChar(unsigned char value) override;
    CObj2XMLENVStreamer& writeComplexAttribute(CComplexAttribute& attribute) override;
    // The text without quotes; "<", "&", '"', CR and leading white space escaped.
    CObj2XMLENVStreamer& writeString(const std::string& value) override;
    CObj2XMLENVStreamer& writeDouble(double value) override;
    CObj2XMLENVStreamer& writeFloat(float value) override;
    CObj2XMLENVStreamer& writeLong(std::int32_t value) override;
    CObj2XMLENVStreamer& writeULong(std::uint32_t value) override;
    CObj2XMLENVStreamer& writeShort(std::int16_t value) override;
    CObj2XMLENVStreamer& writeUShort(std::uint16_t value) override;
    CObj2XMLENVStreamer& writeSimpleAttribute(ISimpleAttribute& attribute) override;
    CObj2XMLENVStreamer& writeCollection(ICollectionAttribute& collection) override;
    CObj2XMLENVStreamer& writeComplexType(IComplexType& object) override;
    int writeRaw(const void* data, int length) override;

private:
    BTI::ITypedWriter& writer();
    // Writes one value through `write`, inside "<e>" ... "</e>" CR LF unless the value
    // belongs to a simple attribute; nothing when the writer takes no more.
    template <class Write>
    CObj2XMLENVStreamer& writeValue(Write write);

    bool m_value = false;
    CReferenceList* m_references;
    BTI::ITypedWriter* m_writer;
};

}  // namespace SERI
