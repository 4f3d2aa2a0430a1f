// The thread watchdog: lets a safety function ask whether the worker threads of the system are
// still alive. It places a CThreadParasite on each watched worker thread and tests them one at
// a time, round robin, each time its owner asks (checkNext); a thread that has missed its
// deadline answers false with an Error line. All operations run on the owner's thread.
//
//     m_watchDog = new TWD::CThreadWatchDog(getThread());
//     m_watchDog->addThreads(100, 0, token);     // the worker threads at OS priority 0
//     ... on every trigger step:  if (!m_watchDog->checkNext()) ...fault...
//     ... when the trigger stops: m_watchDog->markAllAlive();
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/SYMI/CConfirmationToken.h"

namespace OXF {
class OMThread;
}

namespace THMI {
class IWorkingThread;
}

namespace TWD {

class CThreadParasite;

class CThreadWatchDog {
public:
    // A null owner thread is a failed check.
    explicit CThreadWatchDog(OXF::OMThread* ownerThread);
    // Deletes every parasite (a parasite still Working is a failed check: stopAll first).
    virtual ~CThreadWatchDog();
    CThreadWatchDog(const CThreadWatchDog&) = delete;
    CThreadWatchDog& operator=(const CThreadWatchDog&) = delete;

    // Adds a parasite with the deadline on every worker thread whose OS priority, as an
    // unsigned number, is at most the limit, then starts the round at the first parasite. The
    // token is held only during the call.
    void addThreads(std::uint32_t deadlineMs, std::uint32_t priorityLimit, const SYMI::CConfirmationTokenPtr& token);
    // Tests the parasite at the current position and moves on (after the last to the first);
    // true without testing when there is none or the position is at the end.
    bool checkNext();
    // Tests every parasite; true when all pass.
    bool checkAll();
    void markAllAlive();
    // Sends every parasite an evTWDStop with a copy of the token (a refused event is a failed
    // check) and puts the position at the end: the token's step is done once all have stopped.
    void stopAll(const SYMI::CConfirmationTokenPtr& token);

    // Announces a new worker thread ("New WorkingThread: " and its name, at level 4).
    virtual void onNewWorkingThread(const THMI::IWorkingThread& thread);
    // Deletes the parasite that watches the thread and takes it off the list.
    virtual void removeWorkingThread(const THMI::IWorkingThread& thread);

    OXF::OMThread* getOwnerThread() const { return m_ownerThread; }
    const std::vector<CThreadParasite*>& getParasites() const { return m_parasites; }
    std::size_t getPosition() const { return m_position; }

private:
    bool test(const CThreadParasite& parasite) const;

    OXF::OMThread* const m_ownerThread;
    std::size_t m_position = 0;
    std::vector<CThreadParasite*> m_parasites;
};

}  // namespace TWD
