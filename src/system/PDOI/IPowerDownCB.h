// A power-down callback: what a package registers with the power-down observer to be called
// once when the supply fails. Callbacks are called one after another on the observer's
// thread, in ascending order of their priorities (0 first); before each call the thread the
// callback names gets the OS priority of its priority in the thread-priority table, so work
// that the callback posts there runs at once.
#pragma once

#include <cstdint>

namespace OXF {
class OMThread;
}

namespace PDOI {

class IPowerDownCB {
public:
    virtual ~IPowerDownCB();
    // 0 (first) to 31; 4 by default.
    virtual std::uint32_t getPriority() { return 4; }
    // The thread of the callback's owner, or null.
    virtual OXF::OMThread* getThread() = 0;
    virtual void onPowerDown() = 0;
};

}  // namespace PDOI
