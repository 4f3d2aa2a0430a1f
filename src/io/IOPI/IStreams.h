// The byte streams of a UART point. A reader starts reads of exactly the requested length into
// the caller's buffer, which stays valid until the device reports onDataReceived; a writer
// takes bytes and reports onDataSent when they are out. Both have the shape of IByteStream: a
// reader leaves write empty (or failing), a writer read. Not deleted through these interfaces.
#pragma once

#include <cstdint>

namespace IOPI {

class IByteStream {
public:
    // A query that nothing calls; streams answer 0.
    virtual std::int32_t getStatus() = 0;
    virtual bool isReady() = 0;
    // Starts a read of length bytes; answers the number delivered at once when the request was
    // served completely, otherwise the request stays pending.
    virtual std::int32_t read(std::uint8_t* buffer, std::int32_t length) = 0;
    // Takes length bytes and answers the number taken; onDataSent follows when they are out.
    virtual std::int32_t write(const std::uint8_t* data, std::int32_t length) = 0;

protected:
    ~IByteStream() = default;
};

class IStreamReader : public IByteStream {
protected:
    ~IStreamReader() = default;
};

class IStreamWriter : public IByteStream {
protected:
    ~IStreamWriter() = default;
};

}  // namespace IOPI
