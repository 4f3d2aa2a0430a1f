/*
 * Keeps the installed EEPROM device in a process-wide slot and lets CAcquire hold that device's
 * lock for a scope.
 */
#include "persistence/SDDI/IEepromDevice.h"

#include "framework/UTIL/CInstanceSlot.h"

namespace SDDI {

namespace {

UTIL::CInstanceSlot<IEepromDevice> installedEeprom;

}  // namespace

IEepromDevice::~IEepromDevice() = default;

bool IEepromDevice::hasInstance()
{
    return installedEeprom.get() != nullptr;
}

IEepromDevice* IEepromDevice::getInstance()
{
    return installedEeprom.get();
}

void IEepromDevice::setInstance(IEepromDevice* device)
{
    installedEeprom.set(device);
}

void IEepromDevice::deleteInstance()
{
    delete installedEeprom.take();
}

// The device is remembered here, so the destructor unlocks the one that was locked whatever the
// slot holds by then; it must outlive this object.
IEepromDevice::CAcquire::CAcquire() : m_device(getInstance())
{
    if (m_device != nullptr) m_device->m_lock.lock();
}

IEepromDevice::CAcquire::~CAcquire()
{
    if (m_device != nullptr) m_device->m_lock.unlock();
}

}  // namespace SDDI
