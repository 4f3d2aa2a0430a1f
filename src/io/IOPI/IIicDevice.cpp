#include "io/IOPI/IIicDevice.h"

namespace IOPI {

IIicDevice* IIicDevice::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IIicDevice*>(point);
}

void IIicDevice::read(unsigned char*, std::uint32_t, IStreamerClientCB*) {}

void IIicDevice::write(const unsigned char*, std::uint32_t, IStreamerClientCB*) {}

void IIicDevice::transfer(std::uint32_t, unsigned char*, std::uint32_t, std::uint32_t, IStreamerClientCB*) {}

}  // namespace IOPI
