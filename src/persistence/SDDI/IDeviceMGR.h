// The storage-device manager: logic devices register under their names, and clients ask
// for a device by name or for the list of devices. Requests are answered later, once, on
// the manager's own thread, through the client's IDeviceNotificationCB.
#pragma once

namespace OXF {
class OMThread;
}

namespace SDDI {

class IDeviceNotificationCB;
class ILogicDevice;

class IDeviceMGR {
public:
    virtual ~IDeviceMGR();

    // The installed manager, or null.
    static IDeviceMGR* getInstance();
    // Installs the manager; null or a second manager is a failed check.
    static void setInstance(IDeviceMGR* manager);
    // Deletes the installed manager (nothing when none).
    static void deleteInstance();

    // Answers deviceNotificationReceiveDevice with the device of exactly that name, or null;
    // a null name or callback is a failed check.
    virtual void getDeviceByName(const char* name, IDeviceNotificationCB* callback) = 0;
    // Answers deviceNotificationReceiveDeviceList with a new enumerator.
    virtual void getKnownDevices(IDeviceNotificationCB* callback) = 0;
    // From now on the callback hears of every device that becomes active or passive.
    virtual void registerNotificationCB(IDeviceNotificationCB* callback) = 0;
    virtual void unregisterNotificationCB(IDeviceNotificationCB* callback) = 0;

    // A registered device is active until it is unregistered. The manager does not own it;
    // a second device of the same name is a failed check.
    virtual void registerDevice(ILogicDevice* device) = 0;
    virtual void unregisterDevice(ILogicDevice* device) = 0;

    // The thread the manager answers on, which the devices of this system share.
    virtual OXF::OMThread* getManagerThread() const = 0;
};

}  // namespace SDDI
