#include "messaging/SPDI/IProtokollPort.h"

#include "messaging/SPDI/CSpdWriter.h"

namespace SPDI {

IProtokollPort::~IProtokollPort() = default;

CWriterPtr IProtokollPort::getWriter()
{
    return CWriterPtr(new CSpdWriter(*this));
}

std::string readMessageBytes(BTI::ITypedReader& reader)
{
    const std::int32_t size = reader.getBytesLeft();
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (!bytes.empty()) reader.readRaw(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

}  // namespace SPDI
