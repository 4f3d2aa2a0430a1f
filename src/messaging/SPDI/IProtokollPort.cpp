/*
 * Supplies the defaults for a port that does not number its links: the link is 0, and sendOnLink
 * ignores its link and calls send. The writers made here come back to the port through those two
 * send methods.
 */
#include "messaging/SPDI/IProtokollPort.h"

#include <utility>

#include "messaging/SPDI/CSpdReader.h"
#include "messaging/SPDI/CSpdWriter.h"

namespace SPDI {

IProtokollPort::~IProtokollPort() = default;

CReaderPtr IProtokollPort::getReaderAndLink(std::uint32_t& link)
{
    link = 0;
    return getReader();
}

CWriterPtr IProtokollPort::getWriter()
{
    return CWriterPtr(new CSpdWriter(*this));
}

CWriterPtr IProtokollPort::getLinkWriter(std::uint32_t link)
{
    CWriterPtr writer = getWriter();
    // getWriter can be overridden; a writer of another type is returned unbound.
    if (auto* ours = dynamic_cast<CSpdWriter*>(writer.get())) ours->bindToLink(link);
    return writer;
}

void IProtokollPort::sendOnLink(std::uint32_t, std::string message)
{
    send(std::move(message));
}

std::uint32_t IProtokollPort::getLink()
{
    return 0;
}

std::string readMessageBytes(BTI::ITypedReader& reader)
{
    // A port's own reader hands its bytes over.
    if (auto* own = dynamic_cast<CSpdReader*>(&reader)) return own->takeRest();
    const std::int32_t size = reader.getBytesLeft();
    // A negative count is treated as 0 and gives an empty string.
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (!bytes.empty()) reader.readRaw(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

}  // namespace SPDI
