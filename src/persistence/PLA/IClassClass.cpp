/*
 * Builds a catalogue record from its fields and streams them by name through a serialisation
 * context.
 */
#include "persistence/PLA/IClassClass.h"

#include "serialisation/SERI/Serialize.h"

namespace PLA {

CClassClass::CClassClass(std::string className, std::string importFileName, std::uint32_t flags)
    : m_className(std::move(className)), m_importFileName(std::move(importFileName)), m_flags(flags)
{
}

void CClassClass::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ClassName", m_className);
    SERI::stream(context, "ImportFileName", m_importFileName);
    // A record without Flags counts as 0, so its objects' references are not stored.
    SERI::streamOptional(context, "Flags", m_flags, 0u);
}

}  // namespace PLA
