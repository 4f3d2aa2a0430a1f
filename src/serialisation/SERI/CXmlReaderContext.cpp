/*
 * Passes the attributes of one object level straight on to the streamer given at construction.
 */
#include "serialisation/SERI/CXmlReaderContext.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/CXML2ObjStreamer.h"

namespace SERI {

CXmlReaderContext::CXmlReaderContext(const std::string& elementName, CXML2ObjStreamer* streamer)
    : m_elementName(elementName), m_streamer(streamer)
{
    // The forwarding methods use the pointer without a check of their own. It is not owned, so the
    // streamer must outlive this context.
    QEL_ASSERT(streamer != nullptr);
}

void CXmlReaderContext::reserved() {}

void CXmlReaderContext::streamCollection(ICollectionAttribute& collection)
{
    m_streamer->streamCollection(collection);
}

void CXmlReaderContext::streamComplexAttribute(CComplexAttribute& attribute)
{
    m_streamer->streamComplexAttribute(attribute);
}

void CXmlReaderContext::streamSimpleAttribute(ISimpleAttribute& attribute)
{
    m_streamer->streamSimpleAttribute(attribute);
}

}  // namespace SERI
