// Reads object XML (the text of CObj2XMLStreamer) back into serialisable objects through
// a text typed reader, strictly in declaration order: each attribute expects its element
// next; an optional simple attribute whose element is absent is skipped by going back to
// where its begin tag was expected. Tag names match exactly, or ignoring case when of equal
// length; XML attribute names in any case. One reader context per object level keeps the
// name whose end tag closes the level. Text that does not fit sets state 3, input that
// ends early state 2, each reported through CStreamingError.
//
//     SERI::CStringBufferReader reader(text.data(), std::int32_t(text.size()));
//     SERI::CXML2ObjStreamer streamer(&reader);
//     streamer.streamComplexType(object);   // then streamer.getState() == 1
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/IInputStreamer.h"

namespace BTI {
class ITypedReader;
}

namespace SERI {

class CXmlReaderContext;

class CXML2ObjStreamer : public IInputStreamer {
public:
    // A null reader is a failed check; neither the reader nor the list is owned.
    explicit CXML2ObjStreamer(BTI::ITypedReader* reader, CReferenceList* references = nullptr);
    ~CXML2ObjStreamer() override;

    // A new context named after the current tag, on top of the stack.
    ISerContext& beginObject() override;
    // Drops the top context; the first one stays.
    void endObject() override;
    int getCurrentPos() override;
    // State good and input left: a reader that consumed its whole input is no longer OK.
    bool isOK() override;
    void setCurrentPos(int pos) override;
    CReferenceList* getReferences() override;

    CXML2ObjStreamer& readChar(char& value) override;
    CXML2ObjStreamer& readByteArray(BTI::CByteArray& value) override;
    CXML2ObjStreamer& readFloat(float& value) override;
    CXML2ObjStreamer& readUShort(std::uint16_t& value) override;
    CXML2ObjStreamer& readULong(std::uint32_t& value) override;
    // The quoted text with backslash escapes removed and entities replaced.
    CXML2ObjStreamer& readString(std::string& value) override;
    CXML2ObjStreamer& readShort(std::int16_t& value) override;
    CXML2ObjStreamer& readLong(std::int32_t& value) override;
    CXML2ObjStreamer& readDouble(double& value) override;
    CXML2ObjStreamer& readUChar(unsigned char& value) override;
    CXML2ObjStreamer& readBool(bool& value) override;
    CXML2ObjStreamer& readComplexAttribute(CComplexAttribute& attribute) override;
    CXML2ObjStreamer& readCollection(ICollectionAttribute& collection) override;
    CXML2ObjStreamer& readSimpleAttribute(ISimpleAttribute& attribute) override;
    CXML2ObjStreamer& readComplexType(IComplexType& object) override;
    int readRaw(void* buffer, int length) override;

private:
    // "</name>" next, nothing before it; reports its own failure.
    bool readEndTag(const std::string& name);
    // A begin tag that could not be read where a collection or nested object belongs.
    void failMissingTag(int position);
    // Reads the begin tag of the named element into the current one; a missing input or
    // tag is reported (false).
    bool openElement(const std::string& name, bool& empty);
    void failFormatHere();
    void failReadHere();
    void traceUnknownAttributes(const std::string& name);

    std::vector<std::unique_ptr<CXmlReaderContext>> m_contexts;
    std::string m_currentTag;
    CReferenceList* m_references;
    CXmlReaderContext* m_current;
    BTI::ITypedReader* m_reader;
    // XML attributes of the begin tag read last (names upper-cased).
    CUtilities::CAttributeList m_attributes;
};

}  // namespace SERI
