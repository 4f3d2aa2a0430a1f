/*
 * Fills a property set from another set or one parameter at a time, and holds the destructors of
 * the reader and writer handles.
 */
#include "persistence/SDDI/CDeviceCatalogReader.h"

#include "persistence/SDDI/CEntryProperties.h"

namespace SDDI {

CDeviceCatalogReader::~CDeviceCatalogReader() = default;
CDeviceCatalogWriter::~CDeviceCatalogWriter() = default;

CEntryProperties::CEntryProperties(const PARI::IParameterSet& properties)
{
    m_set.addAll(properties);
}

void CEntryProperties::add(const MMU::CRcPtr<PARI::CParameter>& parameter)
{
    if (!parameter.isNull()) m_set.add(parameter);
}

}  // namespace SDDI
