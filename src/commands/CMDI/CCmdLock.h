// Runs "NestedCommands" only while it holds the process-wide lock numbered "Id", so that the
// nested commands of scripts that lock the same number never run at the same time; the lock
// is granted in request order. With "LockTimeoutMs" above 0 the command fails when the lock
// is not granted in time (the wait leaves the queue). Locks are not re-entrant: a lock
// command running inside one that holds the same number fails at once with an Error line
// instead of waiting for ever. Without a nested command the granted lock is released at once.
#pragma once

#include <cstdint>

#include "commands/CMDI/CCmdContainer.h"
#include "commands/CMDI/CCmdLockManager.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

class CCmdLock : public TCmd<CCmdLock, CCmdContainer>, public CCmdLockManager::ILockHolder {
    QEL_COMMAND(CCmdLock);

    ~CCmdLock() override;

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void onTimeout() override;
    void onLockGranted() override;

protected:
    std::vector<ICmd*> getNestedCommands() override { return present({m_nested}); }
    void nestedEnded(bool successful) override;
    void doTerminate() override;

private:
    // Whether a command that runs this one holds the lock of the same number.
    bool insideOwnLock() const;
    void release();

    std::int32_t m_id = 0;
    std::int32_t m_lockTimeoutMs = 0;
    ICmd* m_nested = nullptr;
    CCmdLockManager::CCmdLockItem* m_item = nullptr;
    CCmdLockManager::CLockQueue* m_queue = nullptr;
    bool m_granted = false;
};

}  // namespace CMDI
