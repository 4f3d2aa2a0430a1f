// A worker thread of the thread manager: a started framework thread with the owners that run
// on it. Its name (also the OS thread's) is the owners' names joined by "_", or "No Owner".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/THMI/IWorkingThread.h"

namespace THMI {
class IThreadOwner;
}

namespace THM {

class CConfigurationItem;

class CWorkingThread : public THMI::IWorkingThread {
public:
    // Creates and starts the thread for the owner with the item's priority, stack size and
    // queue capacity, and assigns it to the owner.
    CWorkingThread(THMI::IThreadOwner* owner, const CConfigurationItem& item);
    // The framework thread is not deleted here: it ends at framework clean-up.
    ~CWorkingThread() override;

    void getName(std::string& name) const override { name = m_name; }
    const std::string& getName() const { return m_name; }
    std::uint32_t getThreadId() const override { return m_threadId; }
    std::int32_t getOSPriority() const override { return m_osPriority; }
    OXF::OMThread* getThread() const override { return m_thread; }

    bool isShareable() const { return m_shareable; }
    bool hasOwners() const { return !m_owners.empty(); }
    // A failed check when the thread is not shareable.
    void addOwner(THMI::IThreadOwner* owner, const CConfigurationItem& item);
    // A failed check when the owner is not on this thread; the thread becomes shareable once
    // no owner is left. Asks the owner nothing, so it may run from the owner's destructor.
    void removeOwner(THMI::IThreadOwner* owner);

private:
    void rename();

    bool m_shareable;
    std::string m_name;
    std::int32_t m_osPriority;
    OXF::OMThread* m_thread;
    std::vector<THMI::IThreadOwner*> m_owners;
    // The owners' names as they answered when they were added (an owner that leaves may be
    // in its destructor already).
    std::vector<std::string> m_ownerNames;
    std::uint32_t m_threadId;
};

}  // namespace THM
