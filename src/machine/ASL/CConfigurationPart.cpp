/*
 * Streams the attributes in list order, each into the value at its own index, and finds a value
 * again by comparing characters rather than pointers.
 */
#include "machine/ASL/CConfigurationPart.h"

#include <cstring>

#include "serialisation/SERI/Serialize.h"

namespace ASL {

void CConfigurationPart::serialize(SERI::ISerContext& context)
{
    for (std::size_t i = 0; i < m_attributes.size(); ++i) SERI::stream(context, m_attributes[i], m_values[i]);
}

std::string CConfigurationPart::get(const char* attribute) const
{
    for (std::size_t i = 0; i < m_attributes.size(); ++i) {
        if (std::strcmp(m_attributes[i], attribute) == 0) return m_values[i];
    }
    return {};
}

}  // namespace ASL
