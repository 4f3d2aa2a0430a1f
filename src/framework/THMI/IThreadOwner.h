// Anything that needs a thread of its own: every subsystem manager is a thread owner. The thread
// manager reads the owner's answers when it is registered and assigns it the window thread or a
// worker thread; the owner keeps that thread until it is unregistered.
#pragma once

#include <cstdint>
#include <string>

namespace OXF {
class OMThread;
}

namespace THM {
class CThreadMgr;
}

namespace THMI {

class IThreadOwner {
public:
    virtual ~IThreadOwner();

    // The owner's name: the key of its entry in the thread configuration.
    virtual std::string getName() const = 0;
    // Bytes; 0 takes the OS default.
    virtual std::uint32_t getStackSize() const { return 0; }
    virtual bool isShareable() const { return false; }
    // True for the UI managers, which run on "WinThread".
    virtual bool runsOnWindowThread() const { return false; }
    // 0 (highest) to 31: used when the configuration has no entry for the owner.
    virtual std::uint32_t getPriority() const = 0;

    // The assigned thread; a failed check while none is assigned.
    OXF::OMThread* getThread() const;
    void setThread(OXF::OMThread* thread) { m_thread = thread; }

private:
    friend class THM::CThreadMgr;  // unregisters owners that may have no thread

    OXF::OMThread* m_thread = nullptr;
};

}  // namespace THMI
