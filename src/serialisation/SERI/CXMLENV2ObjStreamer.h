// Reads XMLENV back into serialisable objects. The whole input is first parsed into an
// element tree (CXMLENVParser); then every structural read looks its element up by name,
// in any letter case, below the element being read and marks it used, so that the order
// of elements within a level does not matter and elements nobody asks for are ignored.
// It also reads the object XML form of command scripts: "TYPE" beside "v", "SIZE" with
// the values of a simple collection as one text, "alias" on a simple attribute, quoted
// strings, and hexadecimal numbers ("0x1F"). Texts that do not fit set state 3 with an
// Error line on the "SERI" channel. The streamer is its own serialisation context.
//
//     SERI::CStringBufferReader reader(text.data(), std::int32_t(text.size()));
//     SERI::CXMLENV2ObjStreamer streamer(&reader);
//     streamer.streamComplexType(object);   // finds <Class ...> below the top element
//
// An object must stand below the top element ("root" in files of the text-file facade,
// "OBJECT" in scripts); several objects below one top element are read by as many calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "serialisation/SERI/IInputStreamer.h"
#include "serialisation/SERI/ISerContext.h"

namespace BTI {
class ITypedReader;
}

namespace SERI {

class CXMLENVElement;
class CXMLENVParser;

class CXMLENV2ObjStreamer : public IInputStreamer, public ISerContext {
public:
    // Parses everything the reader delivers; a null reader is a failed check. The source
    // name (the file read) is named in the report of a parse error.
    explicit CXMLENV2ObjStreamer(BTI::ITypedReader* reader, CReferenceList* references = nullptr,
                                 const std::string& sourceName = std::string());
    // Reads from a tree the caller parsed and keeps owning.
    explicit CXMLENV2ObjStreamer(CXMLENVElement* top, CReferenceList* references = nullptr);
    ~CXMLENV2ObjStreamer() override;

    ISerContext& beginObject() override;
    void endObject() override;
    // 0: the reader keeps no position.
    int getCurrentPos() override;
    bool isOK() override;
    CReferenceList* getReferences() override;

    // The context part: format 1 below a top element "root", else 0; hasElement tells
    // whether a not yet used element of that name stands below the current one (it is
    // not marked).
    void reserved() override;
    int getFormat() override;
    bool hasElement(const std::string& name) override;
    void streamCollection(ICollectionAttribute& collection) override;
    void streamComplexAttribute(CComplexAttribute& attribute) override;
    void streamSimpleAttribute(ISimpleAttribute& attribute) override;

    // Values come from the text of the current element, or of its next unused "e" child.
    CXMLENV2ObjStreamer& readChar(char& value) override;
    CXMLENV2ObjStreamer& readByteArray(BTI::CByteArray& value) override;
    CXMLENV2ObjStreamer& readFloat(float& value) override;
    CXMLENV2ObjStreamer& readUShort(std::uint16_t& value) override;
    CXMLENV2ObjStreamer& readULong(std::uint32_t& value) override;
    // A text in double quotes loses them and its backslash escapes; entities are replaced.
    CXMLENV2ObjStreamer& readString(std::string& value) override;
    CXMLENV2ObjStreamer& readShort(std::int16_t& value) override;
    CXMLENV2ObjStreamer& readLong(std::int32_t& value) override;
    CXMLENV2ObjStreamer& readDouble(double& value) override;
    CXMLENV2ObjStreamer& readUChar(unsigned char& value) override;
    CXMLENV2ObjStreamer& readBool(bool& value) override;
    CXMLENV2ObjStreamer& readComplexAttribute(CComplexAttribute& attribute) override;
    CXMLENV2ObjStreamer& readCollection(ICollectionAttribute& collection) override;
    CXMLENV2ObjStreamer& readSimpleAttribute(ISimpleAttribute& attribute) override;
    CXMLENV2ObjStreamer& readComplexType(IComplexType& object) override;
    // The element being read (an object's own element while its serialize runs, a created
    // object's element while the factory makes it); none without a document.
    const CXMLENVElement* getCurrentElement() const { return innermost(); }
    // Not supported: a failed check.
    int readRaw(void* buffer, int length) override;
    // Simple collections holding more values than that together are refused (state 3 with
    // an Error line); 0 (the default) sets no limit.
    void setValueLimit(std::size_t limit) { m_valueLimit = limit; }

private:
    void start(CXMLENVElement* top);
    CXMLENVElement* innermost() const;
    // The element whose text the next value read takes; none without a document.
    CXMLENVElement* valueElement();
    // A value text that is not empty and does not convert: state 3 with an Error line.
    void failValue(const CXMLENVElement& element);
    template <class T, class Convert>
    CXMLENV2ObjStreamer& readNumber(T& value, Convert convert);

    std::int32_t m_rootFlag = 0;
    std::unique_ptr<CXMLENVParser> m_parser;
    CReferenceList* m_references;
    CXMLENVElement* m_top = nullptr;
    std::vector<CXMLENVElement*> m_elements;
    std::size_t m_valueLimit = 0;
    std::size_t m_values = 0;
};

}  // namespace SERI
