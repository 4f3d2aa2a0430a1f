/*
 * Turns one variable's double into whatever type an attribute asks for. bind looks the variable up
 * by the attribute's alias, keeps its number in m_value and has the attribute read itself from
 * this streamer. The attribute then calls the read method of its own type, which converts m_value
 * and ends in take or refuse; that call decides what bind returns.
 */
#include "commands/CMDI/CVariableToAttributeStreamer.h"

#include "commands/CMDI/NumberConversion.h"
#include "serialisation/SERI/ISimpleAttribute.h"

namespace CMDI {

bool CVariableToAttributeStreamer::bind(SERI::ISimpleAttribute& binding)
{
    // One streamer serves several bindings in a row, so the outcome and error of the previous one
    // must not carry over.
    m_bound = false;
    m_error.clear();
    if (m_variables == nullptr || !m_variables->getVariable(binding.getAlias(), m_value)) {
        m_error = "Variable: " + binding.getAlias() + " for Attribute: " + binding.getName() + " not found";
        return false;
    }
    // If the attribute calls neither a converting nor a refusing read method, m_bound stays false
    // and the binding fails with an empty error.
    binding.readFrom(*this);
    return m_bound;
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::refuse(const char* reason)
{
    m_bound = false;
    m_error = reason;
    return *this;
}

void CVariableToAttributeStreamer::streamCollection(SERI::ICollectionAttribute& collection)
{
    readCollection(collection);
}

void CVariableToAttributeStreamer::streamComplexAttribute(SERI::CComplexAttribute& attribute)
{
    readComplexAttribute(attribute);
}

void CVariableToAttributeStreamer::streamSimpleAttribute(SERI::ISimpleAttribute& attribute)
{
    readSimpleAttribute(attribute);
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readChar(char& value)
{
    value = static_cast<char>(truncateToLow8(m_value));
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readUChar(unsigned char& value)
{
    value = truncateToLow8(m_value);
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readShort(std::int16_t& value)
{
    // The low 16 bits are taken first and then read as signed: 40000.0 becomes -25536, while
    // readUShort keeps 40000.
    value = static_cast<std::int16_t>(truncateToLow16(m_value));
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readUShort(std::uint16_t& value)
{
    value = truncateToLow16(m_value);
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readLong(std::int32_t& value)
{
    value = truncateToLow32(m_value);
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readULong(std::uint32_t& value)
{
    value = truncateToLow32Unsigned(m_value);
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readFloat(float& value)
{
    // Whole numbers above 2^24 can change here: 16777217.0 becomes 16777216.
    value = static_cast<float>(m_value);
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readDouble(double& value)
{
    value = m_value;
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readBool(bool& value)
{
    // Fractions count as true, so 0.5 gives true although the integer reads turn it into 0.
    value = m_value != 0.0;
    return take();
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readString(std::string&)
{
    return refuse("String not supported");
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readByteArray(BTI::CByteArray&)
{
    return refuse("CByteArray not supported");
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readComplexAttribute(SERI::CComplexAttribute&)
{
    return refuse("CComplexAttribute not supported");
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readCollection(SERI::ICollectionAttribute&)
{
    return refuse("ICollectionAttribute not supported");
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readSimpleAttribute(SERI::ISimpleAttribute& attribute)
{
    // Hands the attribute this same streamer, so the read method it calls next sets the outcome.
    attribute.readFrom(*this);
    return *this;
}

CVariableToAttributeStreamer& CVariableToAttributeStreamer::readComplexType(SERI::IComplexType&)
{
    return refuse("ComplexType not supported");
}

int CVariableToAttributeStreamer::readRaw(void*, int)
{
    return 0;
}

}  // namespace CMDI
