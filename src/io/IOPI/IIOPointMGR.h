// The I/O-point manager: the one process-wide registry in which producers register each point
// under its name and every package looks points up by name. Names are case-sensitive. The
// typed getters by index are the deprecated look-up through the old enumeration's names; new
// code uses getIOPoint (or existsIOPoint for optional points) and the kind's fromIOPoint.
//
// The manager takes no lock: points are registered during start-up, before any subsystem runs,
// and removed only at exit.
#pragma once

#include <cstdint>
#include <string>

namespace IOPI {

class IAnalogInput;
class IAnalogOutput;
class IAsyncSerialInputOutput;
class IDigitalInput;
class IDigitalOutput;
class IHardwareTimer;
class IIOPoint;
class IIicDevice;
class IMachinePosition;
class ISpeedMeasuring;
class IStepper;
class ITouch;
class IUartDevice;
class IWatchDog;

class IIOPointMGR {
public:
    virtual ~IIOPointMGR();

    // Deprecated.
    virtual IAnalogInput* getAnalogInput(std::int32_t index) = 0;
    // Deprecated.
    virtual IAnalogOutput* getAnalogOutput(std::int32_t index) = 0;
    // Null unless a manager offers it.
    virtual IAsyncSerialInputOutput* getAsyncSerialInputOutput(std::int32_t index);
    // Deprecated.
    virtual IDigitalInput* getDigitalInput(std::int32_t index) = 0;
    // Deprecated.
    virtual IDigitalOutput* getDigitalOutput(std::int32_t index) = 0;
    // Starts the enumeration of the names in name order; empty when there is none.
    virtual std::string getFirstIOPointName();
    // Deprecated.
    virtual IHardwareTimer* getHardwareTimer(std::int32_t index) = 0;
    // The point registered under the name, or null (traced).
    virtual IIOPoint* getIOPoint(const std::string& name);
    // Deprecated.
    virtual IIicDevice* getIicDevice() = 0;
    // Deprecated.
    virtual IMachinePosition* getMachinePosition() = 0;
    // The next name of the enumeration; empty at its end.
    virtual std::string getNextIOPointName();
    // Deprecated; null unless a manager offers it.
    virtual ISpeedMeasuring* getSpeedMeasuring();
    // Deprecated.
    virtual IStepper* getStepper(std::int32_t index) = 0;
    // Deprecated.
    virtual ITouch* getTouch() = 0;
    // Deprecated.
    virtual IUartDevice* getUartDevice(std::int32_t index) = 0;
    // Deprecated.
    virtual IWatchDog* getWatchDog() = 0;
    // Whether the name is registered; never traces.
    virtual bool existsIOPoint(const std::string& name) = 0;
    // Registers the point under the name; a legacy point traces an Error at every look-up.
    virtual void registerIOPointEx(const std::string& name, IIOPoint* point, bool legacy);
    virtual void registerIOPoint(const std::string& name, IIOPoint* point);
    // True when the name was registered.
    virtual bool unregisterIOPoint(const std::string& name);

    // Makes the manager the instance; null or a second call is a failed check.
    static void setInstance(IIOPointMGR* manager);
    // The instance, or null before there is one.
    static IIOPointMGR* getInstance();

protected:
    // Forgets the instance, for the manager's own destruction.
    static void clearInstance(IIOPointMGR* manager);
};

}  // namespace IOPI
