/*
 * Answers look-ups of registered logic devices and tells observers when a device comes or goes.
 * The public methods change the lists under m_lock, or post an event that rootTakeEvent handles on
 * the manager's thread, one after another. The lists are searched or copied under the lock, and
 * the lock is let go before a callback runs. A device must be unregistered before it is deleted,
 * since the list and the queued events hold bare pointers to it.
 */
#include "persistence/SDD/CDeviceMGR.h"

#include <algorithm>
#include <string>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThread.h"
#include "platform/Thread.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/CCompletion.h"
#include "persistence/SDDI/CDeviceEnumerator.h"
#include "persistence/SDDI/IDeviceNotificationCB.h"
#include "persistence/SDDI/ILogicDevice.h"

namespace SDD {

namespace {

struct evSDDGetDevice : OXF::OMEventOf<5101> {
    evSDDGetDevice(std::string name, SDDI::IDeviceNotificationCB* callback) : name(std::move(name)), callback(callback) {}
    std::string name;
    SDDI::IDeviceNotificationCB* callback;
};

struct evSDDGetKnownDevices : OXF::OMEventOf<5102> {
    explicit evSDDGetKnownDevices(SDDI::IDeviceNotificationCB* callback) : callback(callback) {}
    SDDI::IDeviceNotificationCB* callback;
};

// Carries both the coming and the going of a device. For an activation done stays null, as
// registerDevice does not wait.
struct evSDDDeviceState : OXF::OMEventOf<5103> {
    evSDDDeviceState(SDDI::ILogicDevice* device, bool active, UTIL::CCompletion* done = nullptr)
        : device(device), active(active), done(done)
    {
    }
    SDDI::ILogicDevice* device;
    bool active;
    UTIL::CCompletion* done;  // signalled once the observers have heard of it
};

}  // namespace

CDeviceThreadHolder::CDeviceThreadHolder() : m_thread(new OXF::OMThread("SDD"))
{
    // The destructor deletes the thread object, so the object must not also delete itself when the
    // thread ends.
    m_thread->setDeleteOnExit(false);
    m_thread->start();
}

CDeviceThreadHolder::~CDeviceThreadHolder()
{
    delete m_thread;
}

void CDeviceThreadHolder::endThread()
{
    OXF::OMOSThreadHandle handle;
    // The handle is fetched before the thread is told to end, because the wait below still needs
    // it afterwards.
    m_thread->getOSHandle(handle);
    m_thread->endThread();
    OXF::getOSFactory()->waitForThreadEnd(handle, OXF::OMOSFactory::waitForever);
}

CDeviceMGR::CDeviceMGR() : OMReactive(m_thread) {}

CDeviceMGR::~CDeviceMGR()
{
    // Done in the body, while m_lock and the lists still exist: events that are still queued are
    // handled by rootTakeEvent, which uses them.
    endThread();
}

void CDeviceMGR::post(OXF::IOxfEvent* event)
{
    const bool queued = send(event);
    QEL_ASSERT(queued);
}

void CDeviceMGR::getDeviceByName(const char* name, SDDI::IDeviceNotificationCB* callback)
{
    QEL_ASSERT(name != nullptr && callback != nullptr);
    post(new evSDDGetDevice(name, callback));
}

void CDeviceMGR::getKnownDevices(SDDI::IDeviceNotificationCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    post(new evSDDGetKnownDevices(callback));
}

void CDeviceMGR::registerNotificationCB(SDDI::IDeviceNotificationCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    std::lock_guard lock(m_lock);
    // An observer registered twice is kept once, so it hears of each change once.
    if (std::find(m_observers.begin(), m_observers.end(), callback) == m_observers.end()) m_observers.push_back(callback);
}

void CDeviceMGR::unregisterNotificationCB(SDDI::IDeviceNotificationCB* callback)
{
    std::lock_guard lock(m_lock);
    std::erase(m_observers, callback);
}

void CDeviceMGR::registerDevice(SDDI::ILogicDevice* device)
{
    QEL_ASSERT(device != nullptr);
    {
        std::lock_guard lock(m_lock);
        const std::string name = device->getName();
        const bool taken = std::any_of(m_devices.begin(), m_devices.end(),
                                       [&](SDDI::ILogicDevice* known) { return known->getName() == name; });
        // getDeviceByName searches by name, so a name may stand for one device only. Check and
        // insertion share one lock, so two threads cannot both add the same name.
        QEL_ASSERT(!taken);
        m_devices.push_back(device);
    }
    post(new evSDDDeviceState(device, true));
}

void CDeviceMGR::unregisterDevice(SDDI::ILogicDevice* device)
{
    {
        std::lock_guard lock(m_lock);
        // A device that is not in the list, as on a second call, is left without any notification.
        if (std::erase(m_devices, device) == 0) return;
    }
    // The caller may delete the device at once: wait until the observers have heard of it.
    if (m_thread->isCallingThread()) {
        // Waiting here would block the very thread that has to handle the event and signal it.
        notifyObservers(device, false);
        return;
    }
    // The event points to this local object, which the wait below keeps alive until it is
    // signalled.
    UTIL::CCompletion done;
    post(new evSDDDeviceState(device, false, &done));
    done.wait();
}

void CDeviceMGR::notifyObservers(SDDI::ILogicDevice* device, bool active)
{
    std::vector<SDDI::IDeviceNotificationCB*> observers;
    {
        std::lock_guard lock(m_lock);
        // Working on a copy lets an observer register or unregister from within its callback,
        // where taking m_lock a second time would deadlock.
        observers = m_observers;
    }
    for (SDDI::IDeviceNotificationCB* observer : observers) {
        if (active) {
            observer->deviceNotificationOnActivated(device);
        } else {
            observer->deviceNotificationOnPassivated(device);
        }
    }
}

int CDeviceMGR::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evSDDGetDevice::eventId)) {
        const auto* request = static_cast<const evSDDGetDevice*>(event);
        SDDI::ILogicDevice* found = nullptr;
        {
            std::lock_guard lock(m_lock);
            for (SDDI::ILogicDevice* device : m_devices) {
                if (device->getName() == request->name) {
                    found = device;
                    break;
                }
            }
        }
        // Null when no device has the name. A device found stays registered or has its passivation
        // queued behind this event, so an unregisterDevice on another thread cannot return before
        // the callback has.
        request->callback->deviceNotificationReceiveDevice(found);
    } else if (event->isTypeOf(evSDDGetKnownDevices::eventId)) {
        std::vector<SDDI::ILogicDevice*> devices;
        {
            std::lock_guard lock(m_lock);
            devices = m_devices;
        }
        static_cast<const evSDDGetKnownDevices*>(event)->callback->deviceNotificationReceiveDeviceList(
            new SDDI::CDeviceEnumerator(std::move(devices)));
    } else if (event->isTypeOf(evSDDDeviceState::eventId)) {
        const auto* state = static_cast<const evSDDDeviceState*>(event);
        bool known = false;
        {
            std::lock_guard lock(m_lock);
            known = std::find(m_devices.begin(), m_devices.end(), state->device) != m_devices.end();
        }
        // An activation whose device has gone again is not reported.
        if (known || !state->active) notifyObservers(state->device, state->active);
        // The last use of the completion: it lives on the stack of the waiting caller and may be
        // gone right after the signal.
        if (state->done != nullptr) state->done->signal();
    } else {
        return OXF::IOxfReactive::eventNotConsumed;
    }
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace SDD
