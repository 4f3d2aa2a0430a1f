/*
 * Collects typed values in a string and passes it to the port at each flush. The string sits in
 * the first base, so it exists before the writer base receives it.
 */
#include "messaging/SPDI/CSpdWriter.h"

#include <utility>

#include "messaging/SPDI/IProtokollPort.h"

namespace SPDI {

// This shared_ptr points at the port without owning it.
CSpdWriter::CSpdWriter(IProtokollPort& port)
    : CBinaryBufferWriter(CSpdWriterBytes::bytes), m_port(std::shared_ptr<IProtokollPort>(), &port)
{
}

CSpdWriter::CSpdWriter(std::shared_ptr<IProtokollPort> port)
    : CBinaryBufferWriter(CSpdWriterBytes::bytes), m_port(std::move(port))
{
}

CSpdWriter::~CSpdWriter()
{
    flush();
}

void CSpdWriter::flush()
{
    CBinaryBufferWriter::flush();
    if (bytes.empty()) return;
    std::string message;
    // Leaves bytes empty, so the destructor's flush does not send this message again.
    message.swap(bytes);
    if (m_link != 0) {
        m_port->sendOnLink(m_link, std::move(message));
    } else {
        m_port->send(std::move(message));
    }
}

}  // namespace SPDI
