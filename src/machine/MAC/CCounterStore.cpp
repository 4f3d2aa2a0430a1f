/*
 * Puts EEPROM writes on one ordered worker, so callers can either go on at once or block for the
 * result. Both ways end in writeRecord, which holds the device access for one record.
 */
#include "machine/MAC/CCounterStore.h"

#include "machine/MAC/TraceChannel.h"
#include "persistence/SDDI/IEepromDevice.h"

namespace MAC {

CCounterStore::CCounterStore() = default;

void CCounterStore::write(const SDDI::CStitchCounterData& record, bool withBackup, Done done)
{
    // The lambda keeps its own copy of the record, so the caller may change or drop its own right
    // after the call.
    m_worker.post([record, withBackup, done = std::move(done)] {
        const bool written = writeRecord(record, withBackup);
        if (done) done(written);
    });
}

bool CCounterStore::writeAndWait(const SDDI::CStitchCounterData& record, bool withBackup)
{
    // On the worker itself, waiting for a queued write would block the very thread that has to do
    // it, so the record is written directly.
    if (m_worker.isOnWorker()) return writeRecord(record, withBackup);
    bool written = false;
    write(record, withBackup, [&written](bool result) { written = result; });
    // The callback refers to the local result, so this wait must finish before the function
    // returns.
    awaitWrites();
    return written;
}

void CCounterStore::awaitWrites()
{
    m_worker.awaitUpTo(m_worker.lastTicket());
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

}  // namespace MAC
