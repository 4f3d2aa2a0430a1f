/*
 * Provides what collection attributes share: construction with a checked count, the call back into
 * a streamer, and the error lines for failed items.
 */
#include "serialisation/SERI/ICollectionAttribute.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/IStreamer.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

// The name is copied, so the caller's buffer may go afterwards, but it must not be null. Only this
// count is checked; setSize takes any value.
ICollectionAttribute::ICollectionAttribute(const char* name, std::int32_t size)
    : m_name(name), m_size(size)
{
    QEL_ASSERT(size >= 0);
}

void ICollectionAttribute::accept(IStreamer* streamer)
{
    QEL_ASSERT(streamer != nullptr);
    streamer->streamCollection(*this);
}

// Only traces, like the two reports below; the caller must pass the failure on itself.
void ICollectionAttribute::reportItemFailure() const
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "Failed to read a ComplexCollection-Item of ", m_name);
}

void ICollectionAttribute::reportCollectionFailure() const
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "Failed to read in ComplextCollection ", m_name);
}

void ICollectionAttribute::reportMapValueFailure() const
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "Failed to read a ComplexMap-Value of ", m_name);
}

}  // namespace SERI
