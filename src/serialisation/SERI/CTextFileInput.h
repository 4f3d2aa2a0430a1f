// The file facade for reading serialisable objects: opened on a path (a file of the
// machine's file system or an archive member "archive|member") or on a typed reader the
// caller holds, it picks the format (XMLENV, text or binary object stream; by default
// from the path, CTextFileFormat.h), owns the file reader and the streamer of that
// format, and forwards every streamer operation to it. A missing or empty file gives no
// streamer: isOK false, state 2, and every read does nothing.
//
//     SERI::CTextFileInput in("ThreadOwnerData.xml", SERI::kFormatByPath);
//     in.streamComplexType(configuration);
//     bool loaded = in.getState() == 1;
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/MMU/CGenericRCPtr.h"
#include "serialisation/SERI/IInputStreamer.h"

namespace BTI {
class ITypedReader;
}

namespace SERI {

class CTextFileInput : public IInputStreamer {
public:
    using CReaderPtr = MMU::CGenericRCPtr<BTI::ITypedReader>;

    // Opens the path itself (empty folder).
    CTextFileInput(const std::string& path, int format);
    // The folder goes in front of the path; the flag is not used.
    CTextFileInput(const std::string& path, const std::string& folder, int format, std::int32_t flag);
    // Over a reader the caller holds (none is a failed check); a reader without input
    // left gives no streamer. Every format but text and XMLENV is binary.
    CTextFileInput(const CReaderPtr& reader, int format);
    ~CTextFileInput() override;

    int getFormat() const { return m_format; }

    // State good and a streamer there.
    bool isOK() override;
    // The inner streamer's state; 2 when there is no input.
    std::int32_t getState() override;
    void addReference(IReference* reference) override;
    CReferenceList* getReferences() override;
    void endObject() override;
    ISerContext& beginObject() override;
    int getCurrentPos() override;
    void setCurrentPos(int pos) override;

    // Reads act only while the state is good.
    CTextFileInput& readFixedPoint(CFixedPoint& value) override;
    CTextFileInput& readChar(char& value) override;
    CTextFileInput& readByteArray(BTI::CByteArray& value) override;
    CTextFileInput& readFloat(float& value) override;
    CTextFileInput& readUShort(std::uint16_t& value) override;
    CTextFileInput& readULong(std::uint32_t& value) override;
    CTextFileInput& readString(std::string& value) override;
    CTextFileInput& readShort(std::int16_t& value) override;
    CTextFileInput& readLong(std::int32_t& value) override;
    CTextFileInput& readDouble(double& value) override;
    CTextFileInput& readUChar(unsigned char& value) override;
    CTextFileInput& readBool(bool& value) override;
    CTextFileInput& readComplexAttribute(CComplexAttribute& attribute) override;
    CTextFileInput& readCollection(ICollectionAttribute& collection) override;
    CTextFileInput& readSimpleAttribute(ISimpleAttribute& attribute) override;
    CTextFileInput& readComplexType(IComplexType& object) override;
    CTextFileInput& readSerializable(ISerializable& object) override;
    int readRaw(void* buffer, int length) override;

private:
    void open(const std::string& path, const std::string& folder);
    // The source name (the path read) is named in the report of a parse error.
    void createStreamer(const std::string& sourceName = std::string());
    IInputStreamer& inner();
    // The inner streamer while the state is good, else none.
    IInputStreamer* readingInner();

    CReaderPtr m_reader;
    int m_format;
    std::unique_ptr<IInputStreamer> m_inner;
    CReferenceList m_references;
};

}  // namespace SERI
