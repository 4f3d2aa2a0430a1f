// The trace lines of a command's start and end, and the one-line text form of a command.
//
//     <3 blanks per session depth><tag><class name>  <attribute>=<value> ...
//
// with the tags "executing:  " (level 4), "successful: " (level 4) and "failed:     " (level
// 3), on the session's channel or "CMDI". A command renders as its class name followed by
// its attributes in declaration order, two blanks before each simple attribute; values are
// written as the text writer writes them (numbers end with a blank, strings are quoted).
// Nested objects show only when the command's traceAttributes allows it: "Name: Class" and
// their attributes at the same depth. Collections (a composite's children) show nothing.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/ICmd.h"
#include "framework/TCSI/TraceLevels.h"
#include "serialisation/SERI/CSContext.h"
#include "serialisation/SERI/IOutputStreamer.h"

namespace SERI {
class CStringBufferWriter;
}

namespace CMDI {

class ICmd::CTracer {
public:
    class CMsg2TraceStreamer;

    static constexpr const char* executingTag = "executing:  ";
    static constexpr const char* successfulTag = "successful: ";
    static constexpr const char* failedTag = "failed:     ";
    static constexpr std::int32_t executingLevel = TCSI::Level::Info;
    static constexpr std::int32_t successfulLevel = TCSI::Level::Info;
    static constexpr std::int32_t failedLevel = TCSI::Level::Warning;

    explicit CTracer(ICmd& command) : m_command(command) {}
    virtual ~CTracer();

    // Each writes its line, or nothing when the channel is not enabled for its level; no
    // text is built then.
    virtual void traceFailed();
    virtual void traceSuccessful();
    virtual void traceExecuting();

    // The text form of an object.
    static std::string render(SERI::IComplexType& object, bool showComplexAttributes);

private:
    void traceLine(std::int32_t level, const char* tag);

    ICmd& m_command;
};

class ICmd::CTracer::CMsg2TraceStreamer : public SERI::IOutputStreamer {
public:
    // The writer is not owned.
    CMsg2TraceStreamer(SERI::CStringBufferWriter& writer, bool showComplexAttributes);

    void endObject() override {}
    SERI::ISerContext& beginObject() override { return m_context; }
    int getCurrentPos() override;
    bool isOK() override;

    void flush() override;
    CMsg2TraceStreamer& writeChar(char value) override;
    CMsg2TraceStreamer& writeByteArray(const BTI::CByteArray& value) override;
    CMsg2TraceStreamer& writeBool(bool value) override;
    CMsg2TraceStreamer& writeUChar(unsigned char value) override;
    CMsg2TraceStreamer& writeComplexAttribute(SERI::CComplexAttribute& attribute) override;
    CMsg2TraceStreamer& writeString(const std::string& value) override;
    CMsg2TraceStreamer& writeDouble(double value) override;
    CMsg2TraceStreamer& writeFloat(float value) override;
    CMsg2TraceStreamer& writeLong(std::int32_t value) override;
    CMsg2TraceStreamer& writeULong(std::uint32_t value) override;
    CMsg2TraceStreamer& writeShort(std::int16_t value) override;
    CMsg2TraceStreamer& writeUShort(std::uint16_t value) override;
    CMsg2TraceStreamer& writeSimpleAttribute(SERI::ISimpleAttribute& attribute) override;
    CMsg2TraceStreamer& writeCollection(SERI::ICollectionAttribute& collection) override;
    CMsg2TraceStreamer& writeComplexType(SERI::IComplexType& object) override;
    int writeRaw(const void* data, int length) override;

private:
    void writeText(const char* text);
    void writeIndent();

    SERI::CStringBufferWriter& m_writer;
    const bool m_showComplexAttributes;
    std::int32_t m_depth = 0;
    SERI::CSContext m_context;
};

}  // namespace CMDI
