#include "messaging/SPDI/CSpdWriter.h"

#include "messaging/SPDI/IProtokollPort.h"

namespace SPDI {

CSpdWriter::CSpdWriter(IProtokollPort& port) : CBinaryBufferWriter(CSpdWriterBytes::bytes), m_port(port) {}

CSpdWriter::~CSpdWriter()
{
    flush();
}

void CSpdWriter::flush()
{
    CBinaryBufferWriter::flush();
    if (bytes.empty()) return;
    std::string message;
    message.swap(bytes);
    m_port.send(message);
}

}  // namespace SPDI
