// The callback of digital inputs (called after every change of the value) and of the machine
// position (marked positions, synchronisation). It runs on the thread that changed the value;
// implementations only queue an event to their own reactive object there.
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

}  // namespace IOPI
