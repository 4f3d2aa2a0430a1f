// A recursive mutex of the OS layer: the owning thread may lock it again and must unlock it as
// often; lock waits without limit.
#pragma once

namespace OXF {

class OMOSMutex {
public:
    virtual ~OMOSMutex() = default;
    virtual void* getHandle() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

}  // namespace OXF
