// The callbacks that points call: IInterruptCB for changes of a digital input and for marked
// positions of the machine position, IStreamerClientCB for the completion of IIC transfers.
// Callbacks run on the thread that changed the value or ended the transfer; implementations
// only queue an event to their own reactive object there.
#pragma once

#include <cstdint>

namespace IOPI {

class IInterruptCB {
public:
    virtual ~IInterruptCB();
    // The shaft passed a marked position (forward: moving forward). Does nothing by default.
    virtual void onPositionReached(std::int32_t position, bool forward);
    // The input's value changed.
    virtual void onInterrupt() = 0;
};

// Not deleted through this interface.
class IStreamerClientCB {
public:
    virtual void onError(std::int32_t code) = 0;
    virtual void onReadDone() = 0;
    virtual void onWriteDone() = 0;

protected:
    ~IStreamerClientCB() = default;
};

}  // namespace IOPI
