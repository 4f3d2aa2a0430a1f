// Callback of a buffer writer's string sink: called when the collected text has reached
// the sink's threshold, so that its owner (a file writer) can drain it.
#pragma once

namespace SERI {

class IStringBufferCB {
public:
    virtual ~IStringBufferCB() = default;
    virtual void onThreshold() = 0;
};

}  // namespace SERI
