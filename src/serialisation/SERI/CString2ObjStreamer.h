// Reads back the text of CObj2StringStreamer through a text typed reader. Class names
// must match exactly; attribute names are compared up to their "=". Damaged text never
// stops the process: a value that is not there sets state 2, text that does not fit (a
// wrong class or attribute name, no number where one belongs, an unknown class, a count
// the remaining text cannot hold) sets state 3.
#pragma once

#include "serialisation/SERI/CSContext.h"
#include "serialisation/SERI/IInputStreamer.h"

namespace BTI {
class ITypedReader;
}

namespace SERI {

class CString2ObjStreamer : public IInputStreamer {
public:
    // A null reader is a failed check; neither the reader nor the list is owned.
    explicit CString2ObjStreamer(BTI::ITypedReader* reader, CReferenceList* references = nullptr);
    CString2ObjStreamer(BTI::ITypedReader* reader, IStreamer* outer, CReferenceList* references);

    void endObject() override;
    ISerContext& beginObject() override;
    int getCurrentPos() override;
    // The reader alone decides; the stream state is not consulted.
    bool isOK() override;
    void setCurrentPos(int pos) override;
    CReferenceList* getReferences() override;

    CString2ObjStreamer& readChar(char& value) override;
    CString2ObjStreamer& readByteArray(BTI::CByteArray& value) override;
    CString2ObjStreamer& readFloat(float& value) override;
    CString2ObjStreamer& readUShort(std::uint16_t& value) override;
    CString2ObjStreamer& readULong(std::uint32_t& value) override;
    CString2ObjStreamer& readString(std::string& value) override;
    CString2ObjStreamer& readShort(std::int16_t& value) override;
    CString2ObjStreamer& readLong(std::int32_t& value) override;
    CString2ObjStreamer& readDouble(double& value) override;
    CString2ObjStreamer& readUChar(unsigned char& value) override;
    CString2ObjStreamer& readBool(bool& value) override;
    CString2ObjStreamer& readComplexAttribute(CComplexAttribute& attribute) override;
    CString2ObjStreamer& readCollection(ICollectionAttribute& collection) override;
    CString2ObjStreamer& readSimpleAttribute(ISimpleAttribute& attribute) override;
    CString2ObjStreamer& readComplexType(IComplexType& object) override;
    int readRaw(void* buffer, int length) override;

private:
    // One value from the reader; none there sets state 2, a number that does not parse 3.
    template <class Read>
    CString2ObjStreamer& readValue(bool isNumber, Read read);
    bool nextNonBlank(char& c);
    // The next word up to white space or the end of the text; false when none is left.
    bool readWord(std::string& word);
    // Compares the text before the next "=" with the name: each differing character sets
    // state 3 with a report; a leading part of the name passes. False when no "=" comes.
    bool compareAttributeName(const char* name);
    // Whether the text starts with the name (or a leading part of it) and white space.
    bool matchName(const char* name);

    CSContext m_context;
    CReferenceList* m_references;
    BTI::ITypedReader* m_reader;
};

}  // namespace SERI
