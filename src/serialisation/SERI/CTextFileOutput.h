// The file facade for writing serialisable objects: opened on a path (or on a typed
// writer the caller holds), it picks the format (XMLENV, text or binary object stream;
// by default from the path, CTextFileFormat.h), owns the file writer and the streamer of
// that format, and forwards every streamer operation to it. An XMLENV file wraps its
// objects in a "root" element.
//
//     SERI::CTextFileOutput out("V:\\UserSettings.oba", SERI::kFormatByPath);
//     if (out.isOK()) out.streamComplexType(settings);
//     bool stored = out.getState() == 1 && out.close();   // close puts the file in place
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/MMU/CGenericRCPtr.h"
#include "serialisation/SERI/IOutputStreamer.h"

namespace BTI {
class ITypedWriter;
}

namespace SERI {

class CBufferedFileWriter;

class CTextFileOutput : public IOutputStreamer {
public:
    using CWriterPtr = MMU::CGenericRCPtr<BTI::ITypedWriter>;

    // Opens the file with the open flag 1.
    CTextFileOutput(const std::string& path, int format);
    // The open flag goes to the file-access layer (the packages pass 0).
    CTextFileOutput(std::int32_t openFlag, const std::string& path, int format);
    // Over a writer the caller holds: it must be there and isOK (failed checks). Every
    // format but text and XMLENV is binary.
    CTextFileOutput(const CWriterPtr& writer, int format);
    // Completes the file ("</root>" for XMLENV) and lets the writer go; the file is
    // closed when its last holder lets it go.
    ~CTextFileOutput() override;

    int getFormat() const { return m_format; }
    // Completes the file and, when the facade opened it, closes it now: true when everything
    // is in the file (a file written anew is put in place only here). Over a caller's writer
    // it flushes and answers the writer's isOK. Nothing is written after it.
    bool close();

    // Writer usable, state good and a streamer there.
    bool isOK() override;
    // The inner streamer's state; 2 when the file could not be opened.
    std::int32_t getState() override;
    void addReference(IReference* reference) override;
    CReferenceList* getReferences() override;
    void endObject() override;
    ISerContext& beginObject() override;
    int getCurrentPos() override;
    void setCurrentPos(int pos) override;

    void flush() override;
    CTextFileOutput& writeFixedPoint(CFixedPoint value) override;
    CTextFileOutput& writeChar(char value) override;
    CTextFileOutput& writeByteArray(const BTI::CByteArray& value) override;
    CTextFileOutput& writeBool(bool value) override;
    CTextFileOutput& writeUChar(unsigned char value) override;
    CTextFileOutput& writeComplexAttribute(CComplexAttribute& attribute) override;
    CTextFileOutput& writeString(const std::string& value) override;
    CTextFileOutput& writeDouble(double value) override;
    CTextFileOutput& writeFloat(float value) override;
    CTextFileOutput& writeLong(std::int32_t value) override;
    CTextFileOutput& writeULong(std::uint32_t value) override;
    CTextFileOutput& writeShort(std::int16_t value) override;
    CTextFileOutput& writeUShort(std::uint16_t value) override;
    CTextFileOutput& writeSerializable(ISerializable& object) override;
    CTextFileOutput& writeSimpleAttribute(ISimpleAttribute& attribute) override;
    CTextFileOutput& writeCollection(ICollectionAttribute& collection) override;
    CTextFileOutput& writeComplexType(IComplexType& object) override;
    int writeRaw(const void* data, int length) override;

private:
    void open(std::int32_t openFlag, const std::string& path);
    // Flushes the streamer and ends the XMLENV root.
    void complete();
    void createStreamer();
    // The inner streamer; none is a failed check (the caller did not test isOK).
    IOutputStreamer& inner();
    // The inner streamer while the facade isOK; none once the file failed.
    IOutputStreamer* usableInner();

    int m_format;
    CWriterPtr m_writer;
    // The writer when the facade opened the file itself; held by m_writer.
    CBufferedFileWriter* m_ownFile = nullptr;
    std::unique_ptr<IOutputStreamer> m_inner;
    CReferenceList m_references;
};

}  // namespace SERI
