#include "persistence/SDDI/IEepromDevice.h"

#include "framework/UTIL/CInstanceSlot.h"

namespace SDDI {

namespace {

UTIL::CInstanceSlot<IEepromDevice> installed;

}  // namespace

IEepromDevice::~IEepromDevice() = default;

bool IEepromDevice::hasInstance()
{
    return installed.get() != nullptr;
}

IEepromDevice* IEepromDevice::getInstance()
{
    return installed.get();
}

void IEepromDevice::setInstance(IEepromDevice* device)
{
    installed.set(device);
}

void IEepromDevice::deleteInstance()
{
    delete installed.take();
}

IEepromDevice::CAcquire::CAcquire() : m_device(getInstance())
{
    if (m_device != nullptr) m_device->m_lock.lock();
}

IEepromDevice::CAcquire::~CAcquire()
{
    if (m_device != nullptr) m_device->m_lock.unlock();
}

}  // namespace SDDI
