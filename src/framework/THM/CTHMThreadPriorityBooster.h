// Records a framework thread and the OS priority configured for it, so that the system manager
// and its runners can raise a thread while it works on a step and restore it afterwards.
// Raising and restoring change nothing on this system.
#pragma once

#include <cstdint>

namespace OXF {
class OMThread;
}

namespace THM {

class CTHMThreadPriorityBooster {
public:
    CTHMThreadPriorityBooster() = default;
    // As setThread.
    explicit CTHMThreadPriorityBooster(OXF::OMThread* thread);

    // Records the thread and its configured OS priority; a failed check when the thread
    // manager does not know the thread.
    void setThread(OXF::OMThread* thread);
    void raise() {}
    void restore() {}

    OXF::OMThread* getThread() const { return m_thread; }
    std::int32_t getOSPriority() const { return m_osPriority; }

private:
    OXF::OMThread* m_thread = nullptr;
    std::int32_t m_osPriority = 0;
};

}  // namespace THM
