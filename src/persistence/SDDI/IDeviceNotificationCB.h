// What the device manager answers through: the list of known devices, devices becoming
// active or passive, and the device asked for by name. Answers come on the device
// manager's thread. The manager never deletes a callback.
#pragma once

namespace SDDI {

class CDeviceEnumerator;
class ILogicDevice;

class IDeviceNotificationCB {
public:
    // The receiver owns the enumerator and deletes it.
    virtual void deviceNotificationReceiveDeviceList(CDeviceEnumerator* devices) = 0;
    virtual void deviceNotificationOnActivated(ILogicDevice* device) = 0;
    virtual void deviceNotificationOnPassivated(ILogicDevice* device) = 0;
    // The device of the asked name, or null when none has it.
    virtual void deviceNotificationReceiveDevice(ILogicDevice* device) = 0;

protected:
    ~IDeviceNotificationCB() = default;
};

}  // namespace SDDI
