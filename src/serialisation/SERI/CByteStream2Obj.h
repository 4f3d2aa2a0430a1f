// Reads back the binary stream of CObj2ByteStream through any typed reader. Reader and
// writer must agree on the class and the order of its attributes. Damaged input never
// stops the process: a value that is not there sets state 2, a class name that does not
// fit, an unknown class or a count the remaining input cannot hold sets state 3.
#pragma once

#include "serialisation/SERI/CSContext.h"
#include "serialisation/SERI/IInputStreamer.h"

namespace BTI {
class ITypedReader;
}

namespace SERI {

class CByteStream2Obj : public IInputStreamer {
public:
    // A null reader is a failed check; neither the reader nor the list is owned.
    explicit CByteStream2Obj(BTI::ITypedReader* reader, CReferenceList* references = nullptr);
    CByteStream2Obj(BTI::ITypedReader* reader, IStreamer* outer, CReferenceList* references);

    void endObject() override;
    ISerContext& beginObject() override;
    int getCurrentPos() override;
    bool isOK() override;
    void setCurrentPos(int pos) override;
    CReferenceList* getReferences() override;

    CByteStream2Obj& readChar(char& value) override;
    CByteStream2Obj& readByteArray(BTI::CByteArray& value) override;
    CByteStream2Obj& readFloat(float& value) override;
    CByteStream2Obj& readUShort(std::uint16_t& value) override;
    CByteStream2Obj& readULong(std::uint32_t& value) override;
    CByteStream2Obj& readString(std::string& value) override;
    CByteStream2Obj& readShort(std::int16_t& value) override;
    CByteStream2Obj& readLong(std::int32_t& value) override;
    CByteStream2Obj& readDouble(double& value) override;
    CByteStream2Obj& readUChar(unsigned char& value) override;
    CByteStream2Obj& readBool(bool& value) override;
    CByteStream2Obj& readComplexAttribute(CComplexAttribute& attribute) override;
    CByteStream2Obj& readCollection(ICollectionAttribute& collection) override;
    CByteStream2Obj& readSimpleAttribute(ISimpleAttribute& attribute) override;
    CByteStream2Obj& readComplexType(IComplexType& object) override;
    int readRaw(void* buffer, int length) override;

private:
    // One value from the reader; a value that is not there leaves the variable unchanged
    // and sets state 2 (reported once).
    template <class Read>
    CByteStream2Obj& readValue(Read read);

    CSContext m_context;
    CReferenceList* m_references;
    BTI::ITypedReader* m_reader;
};

}  // namespace SERI
