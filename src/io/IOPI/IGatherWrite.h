// What a byte channel of the serial protocol may offer beside its sends: a write from several
// buffers at once, on the caller's thread, of what the channel takes without waiting. The
// protocol context writes a large message straight from the sender's bytes with it when
// nothing else is being sent, and so neither copies the message nor hands it to its thread.
#pragma once

#include <sys/uio.h>

#include <cstddef>

namespace IOPI {

class IGatherWrite {
public:
    // Writes the parts in order as far as the channel takes them now; answers the bytes
    // written (0 while the channel is not connected, while a send of the channel is under way,
    // and when it takes nothing now). A failure of the link is reported as the channel's
    // disconnection.
    virtual std::size_t writeAtOnce(const iovec* parts, int count) = 0;

protected:
    ~IGatherWrite() = default;
};

}  // namespace IOPI
