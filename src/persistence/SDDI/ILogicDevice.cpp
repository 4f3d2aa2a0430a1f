/*
 * Holds the destructors of the device and client interfaces, and the default answer for an entry,
 * which drops it with a trace.
 */
#include "persistence/SDDI/ILogicDevice.h"

#include "persistence/SDDI/ILogicDeviceClientCB.h"
#include "persistence/SDDI/TraceChannel.h"

namespace SDDI {

ILogicDevice::~ILogicDevice() = default;

ILogicDeviceClientCB::~ILogicDeviceClientCB() = default;

void ILogicDeviceClientCB::logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>&)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, kNotImplementedText);
}

}  // namespace SDDI
