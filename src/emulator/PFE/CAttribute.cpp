/*
 * Streams the two texts of an attribute and turns the value into a number anew at each call,
 * keeping no parsed form. Text that does not scan gives zero without a report, so a caller cannot
 * tell it from a written 0.
 */
#include "emulator/PFE/CAttribute.h"

#include "emulator/PFE/CNamespaceReader.h"
#include "serialisation/SERI/ScanNumber.h"
#include "serialisation/SERI/Serialize.h"

namespace PFE {

void CAttribute::serialize(SERI::ISerContext& context)
{
    // While a namespace file is read, a missing text is reported with its place and left out,
    // so that the reading goes on.
    CNamespaceReader* reader = CNamespaceReader::current();
    if (reader == nullptr || reader->hasChild("Type")) SERI::stream(context, "Type", m_type);
    else reader->reportMissingText("Type");
    if (reader == nullptr || reader->hasChild("Value")) SERI::stream(context, "Value", m_value);
    else reader->reportMissingText("Value");
}

bool CAttribute::fits(Reading reading) const
{
    switch (reading) {
    case Reading::Float: return m_type == "Float";
    case Reading::Text: return m_type == "String" || m_type == "Text" || m_type == "Reference";
    case Reading::UnsignedInteger: return m_type == "UnsignedInteger";
    }
    // Reached just for a value outside the enumeration; without a default case the compiler can
    // warn when a new reading lacks its branch.
    return false;
}

const char* CAttribute::readingName(Reading reading)
{
    switch (reading) {
    case Reading::Float: return "Float";
    case Reading::Text: return "Text";
    case Reading::UnsignedInteger: return "UnsignedInteger";
    }
    return "";
}

double CAttribute::getFloat() const
{
    double value = 0.0;
    return SERI::scanDouble(m_value, value) ? value : 0.0;
}

std::uint32_t CAttribute::getUnsignedInteger() const
{
    std::int32_t value = 0;
    // Scanned in base 10 as signed, then wrapped by the cast: "-2" gives 4294967294.
    return SERI::scanLong(m_value, 10, value) ? static_cast<std::uint32_t>(value) : 0u;
}

}  // namespace PFE
