/*
 * Passes each attribute that an object streams on to the bound streamer, so that the object deals
 * with the context alone. A default-constructed context has no streamer and needs setStreamer
 * before its first attribute, otherwise the check fails.
 */
#include "serialisation/SERI/CSContext.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/IStreamer.h"

namespace SERI {

ISerContext::~ISerContext() = default;

// Fallback for contexts without a format of their own; CObj2XMLENVStreamer overrides it.
int ISerContext::getFormat()
{
    return 0;
}

bool ISerContext::hasElement(const std::string&)
{
    return false;
}

CSContext::CSContext(IStreamer* streamer)
{
    setStreamer(streamer);
}

void CSContext::setStreamer(IStreamer* streamer)
{
    QEL_ASSERT(streamer != nullptr);
    m_streamer = streamer;
}

void CSContext::reserved() {}

void CSContext::streamCollection(ICollectionAttribute& collection)
{
    QEL_ASSERT(m_streamer != nullptr);
    m_streamer->streamCollection(collection);
}

void CSContext::streamComplexAttribute(CComplexAttribute& attribute)
{
    QEL_ASSERT(m_streamer != nullptr);
    m_streamer->streamComplexAttribute(attribute);
}

void CSContext::streamSimpleAttribute(ISimpleAttribute& attribute)
{
    QEL_ASSERT(m_streamer != nullptr);
    m_streamer->streamSimpleAttribute(attribute);
}

}  // namespace SERI
