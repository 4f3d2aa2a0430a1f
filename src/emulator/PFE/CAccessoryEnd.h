// The outside end of an emulated accessory's UART: a TCP server on 127.0.0.1 whose one peer
// plays the accessory. What the machine writes goes to the peer as it is (and is dropped while
// no peer is there); what the peer sends reaches the UART's reader in pieces of at most the
// reader's buffer, each once the machine has read the one before, so nothing is dropped on
// the way and a peer that sends faster than the machine reads is held back by TCP.
//
// A second peer that connects while one is there is turned away (a Warning); a peer that
// leaves makes room for the next. A port that cannot be listened on is a Warning and leaves
// the end without peers. Port 0 takes a free port. Lines go to "PFE", prefixed with the point.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/PFE/CUartOutputPoint.h"

namespace PFE {

class CAccessoryEnd {
public:
    static constexpr const char* address = "127.0.0.1";
    // Bytes written by the machine that wait for a slow peer; more are dropped.
    static constexpr std::size_t maxOutgoing = 65536;

    // Listens at once, on a thread of its own.
    CAccessoryEnd(CUartOutputPoint::CStreamReader& reader, std::string pointId, std::uint16_t port);
    // Closes the sockets and ends the thread.
    ~CAccessoryEnd();
    CAccessoryEnd(const CAccessoryEnd&) = delete;
    CAccessoryEnd& operator=(const CAccessoryEnd&) = delete;

    // The machine wrote these bytes.
    void send(const std::uint8_t* data, std::size_t count);
    // The machine read: the next piece from the peer may go in.
    void wake();

    // The port listened on; 0 when listening failed.
    std::uint16_t getPort() const { return m_port.load(); }
    bool hasPeer() const { return m_peerConnected.load(); }

    // An end of this process that exists and could not listen: its point ("uartPS2") and what
    // failed ("127.0.0.1:58100 (Address already in use)").
    struct CNotListening {
        std::string pointId;
        std::string failure;
    };
    static std::vector<CNotListening> getEndsNotListening();

private:
    bool listen(std::uint16_t port);
    void run();
    void acceptPeer();
    void closePeer(const char* reason);
    void receive();
    void transmit();
    void supply();

    CUartOutputPoint::CStreamReader& m_reader;
    const std::string m_pointId;
    std::atomic<std::uint16_t> m_port{0};
    std::atomic<bool> m_peerConnected{false};
    std::atomic<bool> m_stop{false};
    int m_wakeFd = -1;
    int m_listenFd = -1;
    int m_peerFd = -1;
    // From the peer, not yet in the reader; the end's thread only.
    std::vector<std::uint8_t> m_incoming;
    // To the peer; guarded by the lock.
    std::mutex m_lock;
    std::vector<std::uint8_t> m_outgoing;
    bool m_overflowReported = false;
    std::thread m_thread;
};

}  // namespace PFE
