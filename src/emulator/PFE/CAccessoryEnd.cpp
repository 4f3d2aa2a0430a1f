/*
 * Relays bytes between one TCP peer and a UART stream reader on a thread of its own. The loop in
 * run polls an eventfd, the listening socket and the peer, then receives, transmits, accepts and
 * supplies in that order. Callers on other threads append to m_outgoing under the lock and write
 * the eventfd; the sockets and m_incoming are left to the loop until the destructor has joined it.
 * Ends that could not listen stay in a process-wide record until they are destroyed.
 */
#include "emulator/PFE/CAccessoryEnd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "emulator/PFE/TraceChannel.h"
#include "framework/TCSI/Assertion.h"
#include "platform/Thread.h"

namespace PFE {

namespace {

namespace Level = TCSI::Level;

// While bytes from the peer wait for the machine, the end looks this often.
constexpr int kWaitingPollMs = 10;

// The ends that could not listen, with what they tried and why it failed.
struct CEndsNotListening {
    std::mutex lock;
    std::map<const CAccessoryEnd*, CAccessoryEnd::CNotListening> ends;
};

CEndsNotListening& endsNotListening()
{
    // Built on first use, which the language makes safe when several threads come at once.
    static CEndsNotListening record;
    return record;
}

}  // namespace

CAccessoryEnd::CAccessoryEnd(CUartOutputPoint::CStreamReader& reader, std::string pointId, std::uint16_t port)
    : m_reader(reader), m_pointId(std::move(pointId)), m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    QEL_ASSERT(m_wakeFd >= 0);
    // The thread starts after m_listenFd is set, since run reads it without a lock. When listening
    // fails there is no thread, no peer can connect, and send returns at once.
    if (listen(port)) m_thread = std::thread([this] { run(); });
}

CAccessoryEnd::~CAccessoryEnd()
{
    m_stop = true;
    // The stop flag is set first and then the wake sent, because poll may be waiting without a
    // time limit. The descriptors are closed after the join, when the loop no longer uses them.
    wake();
    if (m_thread.joinable()) m_thread.join();
    if (m_peerFd >= 0) ::close(m_peerFd);
    if (m_listenFd >= 0) ::close(m_listenFd);
    ::close(m_wakeFd);
    CEndsNotListening& record = endsNotListening();
    std::lock_guard guard(record.lock);
    record.ends.erase(this);
}

std::vector<CAccessoryEnd::CNotListening> CAccessoryEnd::getEndsNotListening()
{
    CEndsNotListening& record = endsNotListening();
    std::lock_guard guard(record.lock);
    std::vector<CNotListening> ends;
    for (const auto& [end, text] : record.ends) ends.push_back(text);
    return ends;
}

bool CAccessoryEnd::listen(std::uint16_t port)
{
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 1) != 0) {
        // Saved at once, as the close and the trace below may change errno.
        const int error = errno;
        if (fd >= 0) ::close(fd);
        QEL_TRACE(traceChannel(), Level::Warning, TCSI::Category::Default, m_pointId,
                  ": the accessory end cannot listen on ", address, ":", static_cast<std::int32_t>(port), ": ",
                  std::strerror(error));
        CEndsNotListening& record = endsNotListening();
        std::lock_guard guard(record.lock);
        record.ends[this] = {m_pointId, std::string(address) + ":" + std::to_string(port) + " (" + std::strerror(error) + ")"};
        return false;
    }
    // For port 0 the system has picked the port, so the real one is read back from the socket.
    socklen_t length = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    m_port = ntohs(where.sin_port);
    m_listenFd = fd;
    QEL_TRACE(traceChannel(), Level::Info, TCSI::Category::Default, m_pointId, ": the accessory end listens on ",
              address, ":", static_cast<std::int32_t>(m_port.load()));
    return true;
}

void CAccessoryEnd::send(const std::uint8_t* data, std::size_t count)
{
    if (!m_peerConnected.load() || count == 0) return;
    {
        std::lock_guard guard(m_lock);
        // A write is queued whole or not at all: with 65000 bytes waiting, 600 more would make
        // 65600, so none of the 600 go in. The warning comes once per connected peer.
        if (m_outgoing.size() + count > maxOutgoing) {
            if (!m_overflowReported) {
                QEL_TRACE(traceChannel(), Level::Warning, TCSI::Category::Default, m_pointId,
                          ": the accessory peer reads too slowly, bytes are dropped");
            }
            m_overflowReported = true;
            return;
        }
        m_outgoing.insert(m_outgoing.end(), data, data + count);
    }
    // Woken after the bytes are queued, so that the next round finds them and asks poll for
    // POLLOUT.
    wake();
}

void CAccessoryEnd::wake()
{
    const std::uint64_t one = 1;
    // The result can be ignored: the write would fail for a full counter, and then the eventfd is
    // readable anyway.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void CAccessoryEnd::run()
{
    host::setThreadName(host::currentThreadId(), "pfeAccessory");
    while (!m_stop.load()) {
        bool sending = false;
        {
            std::lock_guard guard(m_lock);
            sending = !m_outgoing.empty();
        }
        // poll skips a negative descriptor and leaves its revents 0, so the third entry needs no
        // special case without a peer.
        pollfd fds[3] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}, {-1, 0, 0}};
        if (m_peerFd >= 0) {
            fds[2] = {m_peerFd,
                      static_cast<short>((m_incoming.empty() ? POLLIN | POLLRDHUP : 0) | (sending ? POLLOUT : 0)), 0};
        }
        // With no piece waiting, the wait has no time limit. An interrupted poll starts the round
        // again, which also looks at the stop flag.
        if (::poll(fds, 3, m_incoming.empty() ? -1 : kWaitingPollMs) < 0) continue;
        if (m_stop.load()) return;
        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            // Reading sets the counter back to 0; otherwise poll would return at once from then
            // on. Several wakes are taken together here.
            [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
        }
        const short events = fds[2].revents;
        if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            closePeer("the socket failed");
        } else if ((events & (POLLIN | POLLRDHUP)) != 0) {
            receive();
        }
        // The peer is checked again because the steps above may have closed it, and the events
        // belong to that socket.
        if (m_peerFd >= 0 && (events & POLLOUT) != 0) transmit();
        // Accepting comes after the old peer's events, so a peer that left in this round has
        // already made room.
        if ((fds[1].revents & POLLIN) != 0) acceptPeer();
        supply();
    }
}

void CAccessoryEnd::acceptPeer()
{
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // A surplus peer is accepted and then closed; left in the queue, it would keep the listening
    // socket readable and the loop busy.
    if (m_peerFd >= 0) {
        ::close(fd);
        QEL_TRACE(traceChannel(), Level::Warning, TCSI::Category::Default, m_pointId,
                  ": a second accessory peer is turned away");
        return;
    }
    // Small pieces go out at once instead of being gathered by TCP.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_peerFd = fd;
    m_incoming.clear();
    {
        std::lock_guard guard(m_lock);
        // A send that passed its peer check just before the last peer left may have queued bytes
        // after closePeer emptied the queue. They are dropped here so that the new peer doesn't
        // get them.
        m_outgoing.clear();
        m_overflowReported = false;
    }
    // Set after the clearing, since from here on send queues bytes for this peer.
    m_peerConnected = true;
    QEL_TRACE(traceChannel(), Level::Info, TCSI::Category::Default, m_pointId, ": the accessory peer connected");
}

void CAccessoryEnd::closePeer(const char* reason)
{
    if (m_peerFd < 0) return;
    m_peerConnected = false;
    ::close(m_peerFd);
    m_peerFd = -1;
    m_incoming.clear();
    {
        std::lock_guard guard(m_lock);
        m_outgoing.clear();
    }
    QEL_TRACE(traceChannel(), Level::Info, TCSI::Category::Default, m_pointId, ": the accessory peer left: ", reason);
}

void CAccessoryEnd::receive()
{
    if (!m_incoming.empty()) return;
    m_incoming.resize(CUartOutputPoint::kBufferSize);
    const ssize_t count = ::recv(m_peerFd, m_incoming.data(), m_incoming.size(), MSG_DONTWAIT);
    // Shrunk to what arrived, and to nothing on failure, because an empty m_incoming is the sign
    // that the next receive may run.
    m_incoming.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    // A count of 0 means that the peer has closed its sending side.
    if (count == 0) {
        closePeer("closed by the peer");
    } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        closePeer(std::strerror(errno));
    }
}

void CAccessoryEnd::transmit()
{
    const char* failure = nullptr;
    {
        std::lock_guard guard(m_lock);
        const ssize_t count = ::send(m_peerFd, m_outgoing.data(), m_outgoing.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0) {
            // The socket may take fewer bytes than offered; the rest stays in front and goes with
            // the next POLLOUT.
            m_outgoing.erase(m_outgoing.begin(), m_outgoing.begin() + count);
        } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            failure = std::strerror(errno);
        }
    }
    // Called outside the block because closePeer takes m_lock itself and the mutex isn't
    // recursive.
    if (failure != nullptr) closePeer(failure);
}

// Only into an empty reader: then every byte fits.
void CAccessoryEnd::supply()
{
    if (m_incoming.empty() || m_reader.available() != 0) return;
    m_reader.supply(m_incoming.data(), static_cast<std::int32_t>(m_incoming.size()));
    m_incoming.clear();
}

}  // namespace PFE
