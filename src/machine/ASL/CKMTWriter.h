// Writes the requests of the sensor-foot commands, one at a time, on the stitch regulation's
// thread. A write queues the bytes (not copied: they stay valid until written) with the
// command's callback, which hears onWritten once the device confirms the send; a command
// releases the writer with notifyStreamSent after a failure. A write while the last one is
// unconfirmed goes out anyway, with a Warning, and its callback replaces the older one.
//
// States: Writer (idle, writing) and terminationPrepared, which takes nothing.
#pragma once

#include <cstdint>

#include "machine/ASL/ASLEvents.h"
#include "machine/ASL/TAslReactive.h"

namespace IOPI {
class IStreamWriter;
class IUartDevice;
}  // namespace IOPI

namespace ASL {

class IKMTWriterCB {
public:
    virtual ~IKMTWriterCB() = default;
    // The request has gone out.
    virtual void onWritten() {}
};

class CKMTWriter : public TAslReactive<CKMTWriter> {
public:
    enum State { kRoot, kWriter, kIdle, kWriting, kTerminationPrepared };

    // On that worker thread (null or the framework main thread is a failed check).
    explicit CKMTWriter(OXF::OMThread* thread);
    ~CKMTWriter() override;

    // Null is a failed check.
    void setDevice(IOPI::IUartDevice* device);
    bool isStreamReady();
    void write(const std::uint8_t* data, std::int32_t length, IKMTWriterCB* callback);
    void notifyStreamSent();

private:
    struct CChart;

    void writeStream();
    void warnStillWriting();
    void confirmWritten();

    evASLOnStreamSent m_evStreamSent;
    IOPI::IUartDevice* m_device = nullptr;
    IOPI::IStreamWriter* m_streamWriter = nullptr;
    IKMTWriterCB* m_callback = nullptr;
};

}  // namespace ASL
