// The port of one protocol id of the serial protocol, handed out when a callback registers
// for the id. Received messages wait in the port, in arrival order, until they are taken, one
// per reader; a message stays until taken while the port is registered, and goes when the
// link it came on goes. Messages are sent through writers of the port (CSpdWriter), one
// message per flush.
//
// Links: each connection of a peer is a link, numbered from 1 on. A message taken from the
// port tells which link it came on; a reply bound to that link goes out only while that link
// is up, so nothing meant for a peer that has gone reaches the next one. Link 0 means "the
// link that is up now" (and is all a port that does not number its links knows).
#pragma once

#include <cstdint>
#include <string>

#include "framework/MMU/CGenericRCPtr.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"

namespace SPDI {

using CReaderPtr = MMU::CGenericRCPtr<BTI::ITypedReader>;
using CWriterPtr = MMU::CGenericRCPtr<BTI::ITypedWriter>;

class IProtokollPort {
public:
    explicit IProtokollPort(std::uint8_t protocolId) : m_protocolId(protocolId) {}
    virtual ~IProtokollPort();
    IProtokollPort(const IProtokollPort&) = delete;
    IProtokollPort& operator=(const IProtokollPort&) = delete;

    // The oldest received message as a binary typed reader over its bytes; null when none
    // waits.
    virtual CReaderPtr getReader() = 0;
    // The same, and the link the message came on.
    virtual CReaderPtr getReaderAndLink(std::uint32_t& link);
    // A new writer for this port's protocol id (a CSpdWriter).
    virtual CWriterPtr getWriter();
    // A new writer whose messages go out only on the link.
    CWriterPtr getLinkWriter(std::uint32_t link);
    // Sends the bytes as one message of the port's protocol id (any thread). A message that
    // cannot be sent is reported through the callback's onConnectionFailed. The port keeps
    // the bytes it is given until they have gone: a big message moved in is never copied.
    virtual void send(std::string message) = 0;
    // Sends the bytes only while the link is up; a message for a link that has gone is
    // dropped without a callback (its loss has been reported already).
    virtual void sendOnLink(std::uint32_t link, std::string message);
    // The link that is up now; 0 while no peer is connected.
    virtual std::uint32_t getLink();

    std::uint8_t getProtocolId() const { return m_protocolId; }

private:
    const std::uint8_t m_protocolId;
};

// The bytes of a message taken with getReader: all that is left in the reader (taken over,
// not copied, from a port's own reader, which is then empty).
std::string readMessageBytes(BTI::ITypedReader& reader);

}  // namespace SPDI
