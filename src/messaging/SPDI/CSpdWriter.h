// The typed writer of a protocol port: collects values in the little-endian binary encoding,
// and each flush sends what was written since the last one as one message of the port's
// protocol id (nothing when nothing was written). Its release flushes. A writer bound to a
// link sends only on that link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "serialisation/SERI/CBinaryBufferWriter.h"

namespace SPDI {

class IProtokollPort;

namespace detail {
struct CSpdWriterBytes {
    std::string bytes;
};
}  // namespace detail

class CSpdWriter : private detail::CSpdWriterBytes, public SERI::CBinaryBufferWriter {
public:
    // Sends through the port, which must outlive the writer.
    explicit CSpdWriter(IProtokollPort& port);
    // Keeps the port alive as long as the writer lives.
    explicit CSpdWriter(std::shared_ptr<IProtokollPort> port);
    ~CSpdWriter() override;

    void flush() override;
    // Later messages go out only on the link (0: on whichever is up).
    void bindToLink(std::uint32_t link) { m_link = link; }

private:
    std::shared_ptr<IProtokollPort> m_port;
    std::uint32_t m_link = 0;
};

}  // namespace SPDI
