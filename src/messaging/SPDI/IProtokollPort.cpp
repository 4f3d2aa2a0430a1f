#include "messaging/SPDI/IProtokollPort.h"

#include "messaging/SPDI/CSpdWriter.h"

namespace SPDI {

IProtokollPort::~IProtokollPort() = default;

CWriterPtr IProtokollPort::getWriter()
{
    return CWriterPtr(new CSpdWriter(*this));
}

}  // namespace SPDI
