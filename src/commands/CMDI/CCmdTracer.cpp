/*
 * Turns a command into one line of trace text. Each trace method passes its level and tag to
 * traceLine, which picks the channel and calls render only if that channel is enabled. render
 * starts a streamer on the object, and the object calls back into the streamer for its attributes.
 * The streamer tracks the nesting depth and adds names and separators itself, while the buffer
 * writer formats the values. Everything goes through that one writer, so the order of the calls is
 * the order of the text.
 */
#include "commands/CMDI/CCmdTracer.h"

#include <cstring>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/TraceChannel.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/IComplexType.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace CMDI {

using CTracer = ICmd::CTracer;
using CStreamer = ICmd::CTracer::CMsg2TraceStreamer;

CTracer::~CTracer() = default;

void CTracer::traceFailed()
{
    traceLine(failedLevel, failedTag);
}

void CTracer::traceSuccessful()
{
    traceLine(successfulLevel, successfulTag);
}

void CTracer::traceExecuting()
{
    traceLine(executingLevel, executingTag);
}

void CTracer::traceLine(std::int32_t level, const char* tag)
{
    // A command may have no session here; its line then goes to the common channel without
    // indentation.
    CCmdSession* session = m_command.getSession();
    TCSI::CTraceChannel* own = session != nullptr ? session->getTraceChannel() : nullptr;
    TCSI::CTraceChannel& channel = own != nullptr ? *own : CMDI::traceChannel();
    if (!channel.isEnabled(level)) return;
    const std::string text = render(m_command, m_command.traceAttributes());
    // A session at depth 2 gives 6 blanks. The depth must not be negative, because the cast to an
    // unsigned type would turn it into a huge length.
    const std::string indent(3 * static_cast<std::size_t>(session != nullptr ? session->getDepth() : 0), ' ');
    TCSI::writeTraceLine(channel, level, TCSI::Category::Default, indent, tag, text);
}

std::string CTracer::render(SERI::IComplexType& object, bool showComplexAttributes)
{
    std::string text;
    {
        // The inner block flushes and then destroys the streamer and the writer before the string
        // they fill is returned.
        SERI::CStringBufferWriter writer(text);
        CStreamer streamer(writer, showComplexAttributes);
        streamer.streamComplexType(object);
        streamer.flush();
    }
    return text;
}

// The context is built on this streamer, and beginObject hands out the same one for nested objects
// too, so a single depth counter serves the whole tree.
CStreamer::CMsg2TraceStreamer(SERI::CStringBufferWriter& writer, bool showComplexAttributes)
    : m_writer(writer), m_showComplexAttributes(showComplexAttributes), m_context(this)
{
}

int CStreamer::getCurrentPos()
{
    return m_writer.getCurrentPos();
}

bool CStreamer::isOK()
{
    return m_writer.isOK();
}

void CStreamer::flush()
{
    m_writer.flush();
}

void CStreamer::writeText(const char* text)
{
    m_writer.writeBytes(text, static_cast<int>(std::strlen(text)));
}

void CStreamer::writeIndent()
{
    for (std::int32_t i = 0; i < m_depth; ++i) writeText("  ");
}

CStreamer& CStreamer::writeComplexType(SERI::IComplexType& object)
{
    writeIndent();
    writeText(object.getName());
    // The depth is raised only while the attributes are written: the outermost name gets no blanks
    // and its simple attributes get two. The closing indent uses the restored depth, so it adds
    // nothing at depth 0.
    ++m_depth;
    object.writeTo(*this);
    --m_depth;
    writeIndent();
    return *this;
}

CStreamer& CStreamer::writeSimpleAttribute(SERI::ISimpleAttribute& attribute)
{
    writeIndent();
    writeText(attribute.getName());
    writeText("=");
    attribute.writeTo(*this);
    return *this;
}

// A held object shows its class name and its attributes at the same depth.
CStreamer& CStreamer::writeComplexAttribute(SERI::CComplexAttribute& attribute)
{
    // The indent comes before the check, so a null or hidden object still leaves its blanks in the
    // line.
    writeIndent();
    if (!m_showComplexAttributes || attribute.isNull()) return *this;
    writeText(attribute.getName());
    writeText(": ");
    writeText(attribute.getTypeName());
    attribute.writeTo(*this);
    return *this;
}

CStreamer& CStreamer::writeCollection(SERI::ICollectionAttribute&)
{
    return *this;
}

int CStreamer::writeRaw(const void* data, int length)
{
    return m_writer.writeRaw(data, length);
}

CStreamer& CStreamer::writeChar(char value)
{
    // Once the writer is no longer OK, this and the typed value methods below drop their value
    // without an error and still return the streamer, so a chain of calls runs on. Only isOK tells
    // the caller.
    if (m_writer.isOK()) m_writer.writeChar(value);
    return *this;
}

CStreamer& CStreamer::writeByteArray(const BTI::CByteArray& value)
{
    if (m_writer.isOK()) m_writer.writeByteArray(value);
    return *this;
}

CStreamer& CStreamer::writeBool(bool value)
{
    // Written as a number: true shows as 1 and false as 0.
    if (m_writer.isOK()) m_writer.writeShort(value ? 1 : 0);
    return *this;
}

CStreamer& CStreamer::writeUChar(unsigned char value)
{
    if (m_writer.isOK()) m_writer.writeUChar(value);
    return *this;
}

CStreamer& CStreamer::writeString(const std::string& value)
{
    if (m_writer.isOK()) m_writer.writeString(value);
    return *this;
}

CStreamer& CStreamer::writeDouble(double value)
{
    if (m_writer.isOK()) m_writer.writeDouble(value);
    return *this;
}

CStreamer& CStreamer::writeFloat(float value)
{
    if (m_writer.isOK()) m_writer.writeFloat(value);
    return *this;
}

CStreamer& CStreamer::writeLong(std::int32_t value)
{
    if (m_writer.isOK()) m_writer.writeLong(value);
    return *this;
}

CStreamer& CStreamer::writeULong(std::uint32_t value)
{
    if (m_writer.isOK()) m_writer.writeULong(value);
    return *this;
}

CStreamer& CStreamer::writeShort(std::int16_t value)
{
    if (m_writer.isOK()) m_writer.writeShort(value);
    return *this;
}

CStreamer& CStreamer::writeUShort(std::uint16_t value)
{
    if (m_writer.isOK()) m_writer.writeUShort(value);
    return *this;
}

}  // namespace CMDI
