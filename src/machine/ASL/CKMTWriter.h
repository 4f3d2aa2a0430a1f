// Writes the requests of the sensor-foot commands, one at a time, on the stitch regulation's
// thread. A write queues the bytes (not copied: they stay valid until written) with the
// command's callback, which hears onWritten once the device confirms the send; a command
// releases the writer with notifyStreamSent after a failure. A write while the last one is
// unconfirmed goes out anyway, with a Warning, and its callback replaces the older one.
//
// States: Writer (idle, writing) and terminationPrepared, which takes nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMReactive.h"
#include "machine/ASL/ASLEvents.h"
#include "system/SYMI/CConfirmationToken.h"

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

class CKMTWriter : public OXF::OMReactive {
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
    // Starts the statechart; fails the token when it cannot.
    void doStart(SYMI::CConfirmationTokenPtr token);
    // The token is confirmed once the writer has taken the event.
    void doPrepareTerminate(SYMI::CConfirmationTokenPtr token);
    bool isIn(State state) const;

    void entryAction(int) {}
    void exitAction(int) {}
    int defaultTransition(int state);
    int takeEventIn(int state);

private:
    struct CStates;

    evASLOnStreamSent m_evStreamSent;
    IOPI::IUartDevice* m_device = nullptr;
    IOPI::IStreamWriter* m_streamWriter = nullptr;
    IKMTWriterCB* m_callback = nullptr;
    std::unique_ptr<CStates> m_states;
};

}  // namespace ASL
