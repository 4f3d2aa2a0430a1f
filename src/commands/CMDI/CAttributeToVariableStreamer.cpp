/*
 * Carries one bound attribute into a session variable by double dispatch: write hands this
 * streamer to the binding, and the typed method the binding calls back ends in store for a number
 * or in refuse for a type that has no double. The target name and the outcome travel through
 * m_name, m_written and m_error, so store works only inside a write call, which sets the name
 * first. A nested simple attribute is sent round the same path again.
 */
#include "commands/CMDI/CAttributeToVariableStreamer.h"

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/ICmd.h"
#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace CMDI {

// The state of the last call is cleared first, so one streamer can serve several bindings in turn.
// The result is whatever the last callback left in m_written; a binding that calls none gives
// false with an empty error.
bool CAttributeToVariableStreamer::write(SERI::ISimpleAttribute& binding)
{
    m_written = false;
    m_error.clear();
    QEL_ASSERT(m_command.getSession() != nullptr);
    QEL_ASSERT(m_command.getSession()->getVariableContext(true) != nullptr);
    m_name = binding.getAlias();
    if (m_name.empty()) {
        m_error = std::string("Variable for Attribute: ") + binding.getName() + " not found";
        return false;
    }
    binding.writeTo(*this);
    return m_written;
}

// Relies on write for the name and the session check. The 32-bit integer types and float fit a
// double exactly, so nothing is rounded here.
CAttributeToVariableStreamer& CAttributeToVariableStreamer::store(double value)
{
    m_command.getSession()->getVariableContext(true)->setVariable(m_name, value);
    m_written = true;
    return *this;
}

// Takes back m_written too, so a number stored earlier in the same write no longer counts as
// success; the variable itself keeps that number.
CAttributeToVariableStreamer& CAttributeToVariableStreamer::refuse(const char* reason)
{
    m_written = false;
    m_error = reason;
    return *this;
}

void CAttributeToVariableStreamer::streamCollection(SERI::ICollectionAttribute& collection)
{
    writeCollection(collection);
}

void CAttributeToVariableStreamer::streamComplexAttribute(SERI::CComplexAttribute& attribute)
{
    writeComplexAttribute(attribute);
}

void CAttributeToVariableStreamer::streamSimpleAttribute(SERI::ISimpleAttribute& attribute)
{
    writeSimpleAttribute(attribute);
}

// Characters go in as their numeric code: 'A' is stored as 65.0.
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeChar(char value) { return store(value); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeUChar(unsigned char value) { return store(value); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeBool(bool value) { return store(value ? 1.0 : 0.0); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeDouble(double value) { return store(value); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeFloat(float value) { return store(value); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeLong(std::int32_t value) { return store(value); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeULong(std::uint32_t value) { return store(value); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeShort(std::int16_t value) { return store(value); }
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeUShort(std::uint16_t value) { return store(value); }

CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeString(const std::string&)
{
    return refuse("String not supported");
}

CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeByteArray(const BTI::CByteArray&)
{
    return refuse("CByteArray not supported");
}

CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeComplexAttribute(SERI::CComplexAttribute&)
{
    return refuse("CComplexAttribute not supported");
}

CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeCollection(SERI::ICollectionAttribute&)
{
    return refuse("ICollectionAttribute not supported");
}

// The inner attribute's value lands under the alias of the outer binding, because m_name is not
// changed here.
CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeSimpleAttribute(SERI::ISimpleAttribute& attribute)
{
    attribute.writeTo(*this);
    return *this;
}

CAttributeToVariableStreamer& CAttributeToVariableStreamer::writeComplexType(SERI::IComplexType&)
{
    return refuse("IComplexType not supported");
}

// Takes no bytes and leaves m_written and m_error as they are.
int CAttributeToVariableStreamer::writeRaw(const void*, int)
{
    return 0;
}

}  // namespace CMDI
