// Writes stitch-counter records to the EEPROM one at a time, in the order they were handed
// over, on a worker of its own ("MACStore") that the thread watchdog does not watch: a write
// replaces the EEPROM file with a sync to disk, which on a busy host takes longer than the
// machine controller's thread may be held. Each record is taken as it is at the call; a failed
// write is traced as an Error. The store writes what is queued before it goes.
#pragma once

#include <functional>

#include "framework/UTIL/COrderedWorker.h"
#include "persistence/SDDI/CStitchCounterData.h"

namespace MAC {

class CCounterStore {
public:
    // Called on the worker with the write's result.
    using Done = std::function<void(bool written)>;

    CCounterStore();
    CCounterStore(const CCounterStore&) = delete;
    CCounterStore& operator=(const CCounterStore&) = delete;

    // Queues the write (with the backup copy or without); returns at once.
    void write(const SDDI::CStitchCounterData& record, bool withBackup, Done done = {});
    // Queues the write and returns its result once it is done (on the worker, at once).
    bool writeAndWait(const SDDI::CStitchCounterData& record, bool withBackup);
    // Returns once every write queued before the call is done.
    void awaitWrites();

private:
    // False, traced, without an EEPROM device or when the write failed.
    static bool writeRecord(const SDDI::CStitchCounterData& record, bool withBackup);

    UTIL::COrderedWorker m_worker{"MACStore"};
};

}  // namespace MAC
