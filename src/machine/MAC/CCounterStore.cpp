#include "machine/MAC/CCounterStore.h"

#include "machine/MAC/TraceChannel.h"
#include "persistence/SDDI/IEepromDevice.h"
#include "platform/Thread.h"

namespace MAC {

CCounterStore::CCounterStore()
    : m_worker([this] {
          host::setThreadName(host::currentThreadId(), "MACStore");
          work();
      })
{
}

CCounterStore::~CCounterStore()
{
    {
        std::lock_guard lock(m_lock);
        m_going = true;
    }
    m_queued.notify_all();
    m_worker.join();
}

void CCounterStore::write(const SDDI::CStitchCounterData& record, bool withBackup, Done done)
{
    {
        std::lock_guard lock(m_lock);
        m_writes.push_back({record, withBackup, std::move(done)});
        ++m_count;
    }
    m_queued.notify_all();
}

bool CCounterStore::writeAndWait(const SDDI::CStitchCounterData& record, bool withBackup)
{
    if (std::this_thread::get_id() == m_worker.get_id()) return writeRecord(record, withBackup);
    bool written = false;
    write(record, withBackup, [&written](bool result) { written = result; });
    awaitWrites();
    return written;
}

void CCounterStore::awaitWrites()
{
    std::unique_lock lock(m_lock);
    const std::uint64_t count = m_count;
    m_written.wait(lock, [&] { return m_done >= count; });
}

bool CCounterStore::writeRecord(const SDDI::CStitchCounterData& record, bool withBackup)
{
    SDDI::IEepromDevice::CAcquire access;
    SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance();
    if (eeprom == nullptr) return false;
    if (eeprom->writeStitchCounter(record, withBackup)) return true;
    QEL_TRACE(MAC::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "The stitch counter could not be written to the EEPROM");
    return false;
}

void CCounterStore::work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_queued.wait(lock, [this] { return m_going || !m_writes.empty(); });
        if (m_writes.empty()) return;
        CWrite next = std::move(m_writes.front());
        m_writes.pop_front();
        lock.unlock();
        const bool written = writeRecord(next.record, next.withBackup);
        if (next.done) next.done(written);
        next.done = nullptr;
        lock.lock();
        ++m_done;
        m_written.notify_all();
    }
}

}  // namespace MAC
