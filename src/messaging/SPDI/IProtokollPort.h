// The port of one protocol id of the serial protocol, handed out when a callback registers
// for the id. Received messages wait in the port, in arrival order, until they are taken, one
// per reader; a message stays until taken while the port is registered. Messages are sent
// through writers of the port (CSpdWriter), one message per flush.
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
    // A new writer for this port's protocol id (a CSpdWriter).
    virtual CWriterPtr getWriter();
    // Sends the bytes as one message of the port's protocol id (any thread). A message that
    // cannot be sent is reported through the callback's onConnectionFailed.
    virtual void send(const std::string& message) = 0;

    std::uint8_t getProtocolId() const { return m_protocolId; }

private:
    const std::uint8_t m_protocolId;
};

// The bytes of a message taken with getReader: all that is left in the reader.
std::string readMessageBytes(BTI::ITypedReader& reader);

}  // namespace SPDI
