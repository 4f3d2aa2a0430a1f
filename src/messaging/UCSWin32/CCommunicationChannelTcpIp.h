// The TCP server channel "comHostViaTcpIp": a PC tool connects to it and speaks the serial
// protocol. The first enable binds and listens on the address and port (backlog 1, the port
// reusable at once after an earlier run) and traces "listening on <address>:<port>" at Info;
// the channel keeps the listening socket, and so the port, as long as it exists. While enabled
// and without a peer it takes the next connection as its one peer. A client that connects
// while there is a peer, or while the channel is disabled (as between a lost peer and the next
// enable), waits in the backlog and is taken as soon as the channel can take one: a tool that
// connects again before its old connection's end has been seen is never turned away. A
// disconnection, by the peer (closing or shutting down its sending side), a socket error or
// disable, closes the peer's socket and is reported through notifyDisconnected. A peer that
// takes no byte of a pending send for stallLimitMs is dropped with an Error that names it: a
// peer is judged by what leaves the socket's send queue towards it, however slowly, not by
// when the socket next takes a write.
//
// Its I/O thread waits on the sockets, accepts the peer and carries out the pending receive
// (whatever one read delivers, at least a byte) and send (all bytes, then notifySent); it
// reports under the channel's lock. A receive or send that can complete at once completes
// inside the call; one that cannot is added to what the I/O thread watches, without waking it.
// Its user may also write several buffers at once on its own thread while no send is under way
// (IOPI::IGatherWrite).
//
// The channel registers with the I/O-point manager under its name when it is made (when a
// manager exists) and unregisters when it is deleted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "io/IOPI/CCommunicationChannelAbstract.h"
#include "io/IOPI/IGatherWrite.h"

namespace UCSWin32 {

class CCommunicationChannelTcpIp : public IOPI::CCommunicationChannelAbstract, public IOPI::IGatherWrite {
public:
    static constexpr const char* pointName = "comHostViaTcpIp";
    static constexpr const char* defaultAddress = "127.0.0.1";
    static constexpr std::uint16_t defaultPort = 58099;
    static constexpr int backlog = 1;
    // A peer that takes no byte of a send for this long does not read: it is dropped.
    static constexpr int stallLimitMs = 10000;

    // A numeric IPv4 or IPv6 address; port 0 takes a free port at the first listen and keeps
    // it for later ones.
    explicit CCommunicationChannelTcpIp(std::string address = defaultAddress, std::uint16_t port = defaultPort,
                                        int stallMs = stallLimitMs);
    ~CCommunicationChannelTcpIp() override;

    // "TCP server <address>:<port>", and " with peer <address>:<port>" while a peer is there.
    std::string getDescription() override;
    const std::string& getAddress() const { return m_address; }
    std::uint16_t getPort() const { return m_port.load(); }
    // The listening socket is open: a tool can connect.
    bool isListening();
    // Why the last listen failed ("Address already in use"), empty once one has succeeded.
    std::string getListenError();

    std::size_t writeAtOnce(const iovec* parts, int count) override;

protected:
    void doDisable() override;
    bool doEnable() override;
    void doReceive(std::int32_t length, std::uint8_t* buffer) override;
    void doSend(std::int32_t length, const std::uint8_t* data) override;

private:
    enum : std::uint32_t { wakeTag, listenTag, peerTag };

    void run();
    void wake();
    // Under the lock.
    // Brings the watch of the descriptor to the events (none: not watched); false on failure.
    bool watchLocked(int fd, std::uint32_t& watched, std::uint32_t events, std::uint32_t tag);
    // The listener and the peer watched for what the channel waits for now.
    bool watchAllLocked();
    void acceptPeer();
    void tryReceive();
    void trySend();
    // Whether the peer has taken bytes of the socket's send queue since the last look.
    bool peerTookBytes();
    void loseLink(const char* reason, int error);
    // Closes the peer's socket; true when there was one.
    bool closePeer();

    const std::string m_address;
    std::atomic<std::uint16_t> m_port;
    const int m_stallMs;
    int m_wakeFd = -1;
    int m_epollFd = -1;
    // Guarded by the channel's lock.
    int m_listenFd = -1;
    int m_peerFd = -1;
    // What the I/O thread's wait watches of each.
    std::uint32_t m_listenWatched = 0;
    std::uint32_t m_peerWatched = 0;
    // Enabled without a peer: the next connection is taken.
    bool m_accepting = false;
    std::uint32_t m_generation = 0;
    bool m_stop = false;
    std::uint8_t* m_receiveBuffer = nullptr;
    std::int32_t m_receiveLength = 0;
    const std::uint8_t* m_sendData = nullptr;
    std::int32_t m_sendLength = 0;
    std::int32_t m_sendDone = 0;
    // When the pending send last took bytes (or began), or the peer took bytes from the
    // socket's send queue; what that queue held at the last look.
    std::chrono::steady_clock::time_point m_sendProgress;
    int m_unsentInSocket = 0;
    std::string m_peerName;
    std::string m_listenError;
    std::thread m_thread;
};

}  // namespace UCSWin32
