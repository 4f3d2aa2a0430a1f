// The events of the serial protocol's contexts: each notification of a context's byte channel
// becomes one of them on the context's thread, as do the nudges of senders and readers on
// other threads. At most one of each kind waits per context at any time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"

namespace SPDS {

struct evSPDChannelConnected : OXF::OMEventOf<4301> {
    QEL_DECLARE_POOL(evSPDChannelConnected);
};

struct evSPDChannelDisconnected : OXF::OMEventOf<4302> {
    QEL_DECLARE_POOL(evSPDChannelDisconnected);
};

struct evSPDChannelReceived : OXF::OMEventOf<4303> {
    QEL_DECLARE_POOL(evSPDChannelReceived);
    explicit evSPDChannelReceived(std::int32_t length) : length(length) {}
    std::int32_t length;
};

struct evSPDChannelSent : OXF::OMEventOf<4304> {
    QEL_DECLARE_POOL(evSPDChannelSent);
    explicit evSPDChannelSent(std::int32_t length) : length(length) {}
    std::int32_t length;
};

struct evSPDChannelTransmissionError : OXF::OMEventOf<4305> {
    QEL_DECLARE_POOL(evSPDChannelTransmissionError);
};

// Messages wait in the send queue while nothing is being sent.
struct evSPDSendQueued : OXF::OMEventOf<4306> {
    QEL_DECLARE_POOL(evSPDSendQueued);
};

// A reader took messages: receiving may go on.
struct evSPDResumeReceive : OXF::OMEventOf<4307> {
    QEL_DECLARE_POOL(evSPDResumeReceive);
};

// A message did not fit the send queue of the link: its peer does not read.
struct evSPDPeerNotReading : OXF::OMEventOf<4308> {
    QEL_DECLARE_POOL(evSPDPeerNotReading);
    evSPDPeerNotReading(std::uint32_t link, std::size_t queued) : link(link), queued(queued) {}
    std::uint32_t link;
    std::size_t queued;
};

}  // namespace SPDS
