/*
 * Streams the gain lines under their stored names and keeps them for the collection, which owns
 * the line objects by raw pointer and deletes them in clear().
 */
#include "machine/TTAVX1/CKpLine.h"

#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

void CKpLine::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "BeginX", m_beginX);
    SERI::stream(context, "EndX", m_endX);
    SERI::stream(context, "Slope", m_slope);
    SERI::stream(context, "Offset", m_offset);
}

CKpLineCollection::~CKpLineCollection()
{
    clear();
}

void CKpLineCollection::clear()
{
    for (CKpLine* line : m_lines) delete line;
    m_lines.clear();
}

void CKpLineCollection::serialize(SERI::ISerContext& context)
{
    // The collection passes itself as the factory, so create() supplies the line objects that
    // clear() later deletes.
    SERI::stream(context, "Lines", m_lines, *this);
}

SERI::IComplexType* CKpLineCollection::create(const std::string& typeName)
{
    return SERI::CGlobalFactory::getInstance().create(typeName);
}

const CKpLine* CKpLineCollection::at(std::int32_t index) const
{
    if (index < 0 || index >= size()) return nullptr;
    return m_lines[static_cast<std::size_t>(index)];
}

}  // namespace TTAVX1
