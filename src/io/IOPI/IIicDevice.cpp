/*
 * The operations without an address, and transfer, default to empty bodies that never call the
 * client, so no completion follows unless a device overrides them.
 */
#include "io/IOPI/IIicDevice.h"

namespace IOPI {

void IIicDevice::read(std::uint8_t*, std::uint32_t, IStreamerClientCB*) {}

void IIicDevice::write(const std::uint8_t*, std::uint32_t, IStreamerClientCB*) {}

void IIicDevice::transfer(std::uint32_t, std::uint8_t*, std::uint32_t, std::uint32_t, IStreamerClientCB*) {}

IIicDevice* IIicDevice::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IIicDevice*>(point);
}

}  // namespace IOPI
