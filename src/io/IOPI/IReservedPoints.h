// Point kinds that no point of the system implements: asynchronous serial ports, hardware
// timers, touch, the watchdog "IO_WatchDog" and the graphic screen "IO_GraphicScreen". Only the
// number and place of their operations are fixed; the power-down observer calls
// IWatchDog::onPowerDown on a registered watchdog.
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

class IAsyncSerialInputOutput : public INumericIOPoint {
public:
    virtual bool reserved1() = 0;
    virtual bool reserved2() = 0;
    virtual bool reserved3() = 0;

    static IAsyncSerialInputOutput* fromIOPoint(IIOPoint* point);
};

class IHardwareTimer : public INumericIOPoint {
public:
    virtual bool reserved1() = 0;
    virtual bool reserved2() = 0;
    virtual bool reserved3() = 0;
    virtual bool reserved4() = 0;
    virtual bool reserved5() = 0;

    static IHardwareTimer* fromIOPoint(IIOPoint* point);
};

class ITouch : public INumericIOPoint {
public:
    virtual bool reserved1() = 0;
    virtual bool reserved2() = 0;
    virtual bool reserved3() = 0;

    static ITouch* fromIOPoint(IIOPoint* point);
};

class IWatchDog : public IIOPoint {
public:
    virtual bool reserved1() = 0;
    virtual bool reserved2() = 0;
    // Called when the power goes down.
    virtual void onPowerDown() = 0;

    static IWatchDog* fromIOPoint(IIOPoint* point);
};

class IGraphicScreen : public IIOPoint {
public:
    virtual bool reserved1() = 0;
    virtual bool reserved2() = 0;
    // False unless a screen supports it.
    virtual bool reserved3(std::int32_t argument);
    // The frame buffer, one byte a pixel, width x height bytes; true while the display is
    // active. None by default.
    virtual bool getFrameBuffer(const std::uint8_t*& pixels, std::int32_t& width, std::int32_t& height);

    static IGraphicScreen* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
