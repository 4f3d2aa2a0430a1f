// The storage-device manager of this system. It keeps the registered logic devices in
// registration order and answers requests on a thread of its own ("SDD"), which it starts
// when it is made and ends (waiting for it) when it is deleted.
#pragma once

#include <mutex>
#include <vector>

#include "framework/OXF/OMReactive.h"
#include "persistence/SDDI/IDeviceMGR.h"

namespace OXF {
class OMThread;
}

namespace SDD {

// Owns the manager's thread; a base, so that the thread outlives the reactive part.
class CDeviceThreadHolder {
protected:
    CDeviceThreadHolder();
    ~CDeviceThreadHolder();
    CDeviceThreadHolder(const CDeviceThreadHolder&) = delete;
    CDeviceThreadHolder& operator=(const CDeviceThreadHolder&) = delete;

    // Ends the thread after the events queued so far and waits for it.
    void endThread();

    OXF::OMThread* m_thread;
};

class CDeviceMGR : public SDDI::IDeviceMGR, private CDeviceThreadHolder, public OXF::OMReactive {
public:
    CDeviceMGR();
    ~CDeviceMGR() override;

    void getDeviceByName(const char* name, SDDI::IDeviceNotificationCB* callback) override;
    void getKnownDevices(SDDI::IDeviceNotificationCB* callback) override;
    void registerNotificationCB(SDDI::IDeviceNotificationCB* callback) override;
    void unregisterNotificationCB(SDDI::IDeviceNotificationCB* callback) override;
    void registerDevice(SDDI::ILogicDevice* device) override;
    void unregisterDevice(SDDI::ILogicDevice* device) override;

    OXF::OMThread* getManagerThread() const override { return m_thread; }

private:
    int rootTakeEvent() override;
    void post(OXF::IOxfEvent* event);
    void notifyObservers(SDDI::ILogicDevice* device, bool active);

    std::mutex m_lock;
    std::vector<SDDI::ILogicDevice*> m_devices;
    std::vector<SDDI::IDeviceNotificationCB*> m_observers;
};

}  // namespace SDD
