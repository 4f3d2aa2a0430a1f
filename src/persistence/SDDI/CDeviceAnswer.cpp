/*
 * Passes one answer from the answering thread to a waiting one and settles which side deletes the
 * object. Each answering callback hands a small store step to answer(), which runs it under the
 * lock and wakes await(). done() and answer() decide under that same lock which of them comes
 * last, and that one deletes.
 */
#include "persistence/SDDI/CDeviceAnswer.h"

#include "persistence/SDDI/CDeviceEnumerator.h"
#include "persistence/SDDI/ILogicDevice.h"

namespace SDDI {

CAwaitedAnswer::~CAwaitedAnswer() = default;

void CAwaitedAnswer::await()
{
    std::unique_lock lock(m_lock);
    m_answered.wait(lock, [&] { return m_hasAnswer; });
}

bool CAwaitedAnswer::await(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_answered.wait_for(lock, limit, [&] { return m_hasAnswer; });
}

void CAwaitedAnswer::done()
{
    {
        std::lock_guard lock(m_lock);
        m_abandoned = true;
        // With no answer yet the object must live on; answer() finds m_abandoned set and deletes
        // it.
        if (!m_hasAnswer) return;
    }
    // Outside the block, because the guard must unlock the mutex before it is destroyed.
    delete this;
}

template <class Store>
void CAwaitedAnswer::answer(Store store)
{
    bool abandoned = false;
    {
        std::lock_guard lock(m_lock);
        if (m_hasAnswer) return;
        store();
        m_hasAnswer = true;
        abandoned = m_abandoned;
        // Notified under the lock: once it is free, the waiter may call done() and delete the
        // condition variable.
        m_answered.notify_all();
    }
    // Reads the local copy, as a waiter that had not let go may have deleted the object by now.
    if (abandoned) delete this;
}

void CDeviceAnswer::logicDeviceError()
{
    answer([&] { m_kind = EKind::Error; });
}

void CDeviceAnswer::logicDeviceReceiveEntry(const MMU::CRcPtr<PCC::CCatalogEntry>& entry)
{
    answer([&] {
        m_kind = EKind::Entry;
        m_entry = entry;
    });
}

void CDeviceAnswer::logicDeviceReceiveEntryName(const std::string& name)
{
    answer([&] {
        m_kind = EKind::EntryName;
        m_entryName = name;
    });
}

void CDeviceAnswer::logicDeviceReceiveFolder(const MMU::CRcPtr<PCC::CCatalogFolder>& folder)
{
    answer([&] {
        m_kind = EKind::Folder;
        m_folder = folder;
    });
}

void CDeviceAnswer::logicDeviceReceiveReader(const MMU::CRcPtr<CDeviceCatalogReader>& reader)
{
    answer([&] {
        m_kind = EKind::Reader;
        m_reader = reader;
    });
}

void CDeviceAnswer::logicDeviceReceiveWriter(const MMU::CRcPtr<CDeviceCatalogWriter>& writer)
{
    answer([&] {
        m_kind = EKind::Writer;
        m_writer = writer;
    });
}

void CDeviceAnswer::logicDeviceSuccess()
{
    answer([&] { m_kind = EKind::Success; });
}

CDeviceLookup::~CDeviceLookup()
{
    if (m_device != nullptr) m_device->release();
}

ILogicDevice* CDeviceLookup::getDevice() const
{
    return m_device;
}

void CDeviceLookup::deviceNotificationReceiveDeviceList(CDeviceEnumerator* devices)
{
    // A list is no answer to the look-up, so nobody is woken.
    delete devices;
}

void CDeviceLookup::deviceNotificationReceiveDevice(ILogicDevice* device)
{
    answer([&] {
        m_device = device;
        // Counted before the waiter can wake; the destructor gives the reference back.
        if (device != nullptr) device->addRef();
    });
}

}  // namespace SDDI
