// A communication channel (names beginning with "com"): a byte channel to one peer that its
// user enables, that becomes connected when the peer arrives, and that carries one receive and
// one send at a time, each completed through the one registered ICommunicationChannelCB.
#pragma once

#include <cstdint>

#include "io/IOPI/IIOPoint.h"

namespace IOPI {

// Not deleted through this interface.
class ICommunicationChannelCB {
public:
    virtual void onCommunicationChannelConnected() = 0;
    virtual void onCommunicationChannelDisconnected() = 0;
    // The pending receive ended with this many bytes.
    virtual void onCommunicationChannelReceived(std::int32_t length) = 0;
    // The pending send ended.
    virtual void onCommunicationChannelSent(std::int32_t length) = 0;
    virtual void onCommunicationChannelTransmissionError() = 0;

protected:
    ~ICommunicationChannelCB() = default;
};

class ICommunicationChannel : public IIOPoint {
public:
    // Starts one receive of up to length bytes into the buffer.
    virtual bool receive(std::int32_t length, std::uint8_t* buffer) = 0;
    virtual bool registerCallback(ICommunicationChannelCB* callback) = 0;
    // Starts one send of length bytes.
    virtual bool send(std::int32_t length, const std::uint8_t* data) = 0;
    // Two settings for a channel that is not enabled.
    virtual bool setup(std::int32_t first, std::int32_t second) = 0;
    virtual bool unregisterCallback(ICommunicationChannelCB* callback) = 0;

    static ICommunicationChannel* fromIOPoint(IIOPoint* point);
};

}  // namespace IOPI
