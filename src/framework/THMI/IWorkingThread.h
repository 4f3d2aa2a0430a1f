// A worker thread of the thread manager as other packages see it (the thread watchdog walks
// them): its name, its OS thread id and OS priority, and its framework thread.
#pragma once

#include <cstdint>
#include <string>

namespace OXF {
class OMThread;
}

namespace THMI {

class IWorkingThread {
public:
    virtual ~IWorkingThread();

    // The owners' names joined by "_", or "No Owner".
    virtual void getName(std::string& name) const = 0;
    virtual std::uint32_t getThreadId() const = 0;
    virtual std::int32_t getOSPriority() const = 0;
    virtual OXF::OMThread* getThread() const = 0;
};

}  // namespace THMI
