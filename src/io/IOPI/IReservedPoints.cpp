/*
 * Casts to the reserved point kinds, each giving null for a null point or one of another kind, and
 * the defaults of a screen without a frame buffer.
 */
#include "io/IOPI/IReservedPoints.h"

namespace IOPI {

IAsyncSerialInputOutput* IAsyncSerialInputOutput::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IAsyncSerialInputOutput*>(point);
}

IHardwareTimer* IHardwareTimer::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IHardwareTimer*>(point);
}

ITouch* ITouch::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<ITouch*>(point);
}

IWatchDog* IWatchDog::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IWatchDog*>(point);
}

bool IGraphicScreen::reserved3(std::int32_t)
{
    return false;
}

bool IGraphicScreen::getFrameBuffer(const std::uint8_t*& pixels, std::int32_t& width, std::int32_t& height)
{
    // The outputs are cleared as well, so a caller never keeps stale values beside the false
    // result.
    pixels = nullptr;
    width = 0;
    height = 0;
    return false;
}

IGraphicScreen* IGraphicScreen::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IGraphicScreen*>(point);
}

}  // namespace IOPI
