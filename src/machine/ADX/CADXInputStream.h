// The data exchange's end of protocol id 4 of the serial protocol: it finds the frame in each
// received message, reports arrivals to the service one at a time, and sends frames.
//
// Input is armed by the service when it is ready for a message; the next arrival (or one that
// is already waiting when it arms) is reported once through dataReceived, and input stays
// disarmed until the service arms it again. A report stands until the service takes a message
// or says it dropped the report (the message then waits for the next arming). Each message holds one frame: bytes before the
// sync word and after the frame are dropped; a message without the sync word, without a whole
// length field or shorter than its length field holds no frame (Error on "ADX").
//
// A frame goes out as one message, on the link of the request it answers (0: whichever link
// is up); the sender then waits at most 2000 ms for the protocol to report it sent or lost.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDI/IProtokollPort.h"

namespace ADX {

class IDataReceivedCB;

class CADXInputStream : public SPDI::IProtokollCB {
public:
    static constexpr std::uint8_t kProtocolId = 4;
    static constexpr int kSentWaitMs = 2000;

    // Registers protocol id 4; no serial protocol, or a refused id, is a failed check.
    explicit CADXInputStream(IDataReceivedCB& callback);
    // Gives the port back; no callback comes after.
    ~CADXInputStream() override;

    enum class EMessage { None, NoFrame, Frame };

    void armReceive();
    void reportDropped();
    // The requests that have arrived and are not taken yet.
    std::int32_t waitingRequests();
    // Takes the oldest waiting message: Frame with a reader over its content, NoFrame when it
    // holds none (both with the link it came on), None when no message waits.
    EMessage readNextMessage(SPDI::CReaderPtr& reader, std::uint32_t& link);
    // Sends the bytes as one message and waits for the protocol's word (at most 2000 ms).
    void send(std::string frame, std::uint32_t link);
    // The link of the peer connected now; 0 while none is.
    std::uint32_t getLink() { return m_port->getLink(); }

    // The frame in a message: the offset and size of its content; false when there is none.
    static bool findFrame(const std::string& message, std::size_t& offset, std::uint32_t& size, std::string& error);

    void onConnectionFailed() override { signalSent(); }
    void onDisconnected() override;
    void onReceived() override;
    void onSent() override { signalSent(); }

private:
    void signalSent();

    IDataReceivedCB& m_callback;
    SPDI::IProtokollPort* m_port = nullptr;
    std::mutex m_lock;
    bool m_armed = true;
    bool m_reported = false;
    // Arrivals not yet taken (the port's own count may be lower when a link went).
    std::int32_t m_waiting = 0;
    std::condition_variable m_sentSignal;
    bool m_sent = false;
};

}  // namespace ADX
