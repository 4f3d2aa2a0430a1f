// The two callbacks through which the data exchange's service hears of its input and of its
// commands: the PC's data has arrived or its connection has gone, and a command has ended
// (with the sequence number the service gave it, so that a late end of a command it has given
// up is known as such).
#pragma once

#include <cstdint>

namespace ADX {

class IDataReceivedCB {
public:
    virtual ~IDataReceivedCB() = default;
    virtual void dataReceived() = 0;
    virtual void linkLost() {}
};

class IAdxDoneCallback {
public:
    virtual ~IAdxDoneCallback() = default;
    virtual void commandDone(bool success, std::uint32_t sequence) = 0;
};

}  // namespace ADX
