/*
 * Runs one listening socket and at most one peer on an I/O thread that waits in epoll, while
 * enable, disable, receive and send come from callers. Both sides share the same fields under the
 * channel's lock; the wait itself is outside it. Receive and send try the socket directly first
 * and leave only unfinished work to the thread, a non-null buffer pointer meaning pending.
 * m_generation changes with each successful enable, accept and close, so that the thread can tell
 * when the events it waited for belong to an earlier state.
 */
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "messaging/UCSWin32/TraceChannel.h"
#include "platform/Thread.h"

namespace UCSWin32 {

using OSSI::CMutexGuard;
namespace Category = TCSI::Category;
namespace Level = TCSI::Level;

namespace {

// "address:port" of a socket address (IPv6 addresses in brackets).
std::string nameOf(const sockaddr* address, socklen_t length)
{
    char host[NI_MAXHOST] = "?";
    char service[NI_MAXSERV] = "?";
    ::getnameinfo(address, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
    const bool v6 = address->sa_family == AF_INET6;
    return (v6 ? "[" : "") + std::string(host) + (v6 ? "]:" : ":") + service;
}

}  // namespace

CCommunicationChannelTcpIp::CCommunicationChannelTcpIp(std::string address, std::uint16_t port, int stallMs)
    : m_address(std::move(address)),
      m_port(port),
      m_stallMs(stallMs),
      m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      m_epollFd(::epoll_create1(EPOLL_CLOEXEC))
{
    QEL_ASSERT(m_wakeFd >= 0 && m_epollFd >= 0);
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    // Events carry a tag instead of the descriptor, whose number the system may give to the next
    // peer.
    wakeEvent.data.u32 = wakeTag;
    const bool watched = ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &wakeEvent) == 0;
    QEL_ASSERT(watched);
    m_thread = std::thread([this] { run(); });
    if (IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance()) points->registerIOPoint(pointName, this);
}

CCommunicationChannelTcpIp::~CCommunicationChannelTcpIp()
{
    if (IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance()) {
        // Another object may hold the name by now; only this channel's own entry is removed.
        if (points->existsIOPoint(pointName) && points->getIOPoint(pointName) == this) points->unregisterIOPoint(pointName);
    }
    {
        // closePeer also wakes the thread, which then finds m_stop set. The join must wait until
        // this lock is released, since run needs it to see m_stop. No disconnection is reported
        // here.
        CMutexGuard guard(getLock());
        m_stop = true;
        closePeer();
        watchLocked(m_listenFd, m_listenWatched, 0, listenTag);
        if (m_listenFd >= 0) ::close(m_listenFd);
        m_listenFd = -1;
    }
    m_thread.join();
    ::close(m_epollFd);
    ::close(m_wakeFd);
}

bool CCommunicationChannelTcpIp::isListening()
{
    CMutexGuard guard(getLock());
    return m_listenFd >= 0;
}

std::string CCommunicationChannelTcpIp::getListenError()
{
    CMutexGuard guard(getLock());
    return m_listenError;
}

std::string CCommunicationChannelTcpIp::getDescription()
{
    CMutexGuard guard(getLock());
    return "TCP server " + m_address + ":" + std::to_string(getPort()) + (m_peerName.empty() ? "" : " with peer " + m_peerName);
}

void CCommunicationChannelTcpIp::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

bool CCommunicationChannelTcpIp::watchLocked(int fd, std::uint32_t& watched, std::uint32_t events, std::uint32_t tag)
{
    // watched is the mask epoll has now, 0 meaning not registered, and picks the operation: from 0
    // to EPOLLRDHUP is an add, adding EPOLLIN to that a modification, back to 0 a removal. It
    // changes only on success, so a failed step is tried again at the next call.
    if (fd < 0 || events == watched) return true;
    epoll_event event{};
    event.events = events;
    event.data.u32 = tag;
    const int operation = watched == 0 ? EPOLL_CTL_ADD : events == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD;
    if (::epoll_ctl(m_epollFd, operation, fd, &event) != 0) return false;
    watched = events;
    return true;
}

bool CCommunicationChannelTcpIp::watchAllLocked()
{
    // The listener is watched only while a connection can be taken: the others wait in the
    // backlog. The peer is watched always, for its leaving.
    const std::uint32_t in = EPOLLIN;
    const std::uint32_t out = EPOLLOUT;
    // Both watches are brought up to date before the results are combined; a failure at the
    // listener must not skip the peer.
    const bool listener = watchLocked(m_listenFd, m_listenWatched, m_accepting ? in : 0, listenTag);
    const std::uint32_t peer = EPOLLRDHUP | (m_receiveBuffer != nullptr ? in : 0) | (m_sendData != nullptr ? out : 0);
    return watchLocked(m_peerFd, m_peerWatched, peer, peerTag) && listener;
}

bool CCommunicationChannelTcpIp::closePeer()
{
    // Pending buffers are forgotten without a report, which is left to the callers. The mask is
    // zeroed even if the removal fails, so that the next peer begins with an add, and the new
    // generation makes the thread discard events of the old socket.
    const bool hadPeer = m_peerFd >= 0;
    watchLocked(m_peerFd, m_peerWatched, 0, peerTag);
    m_peerWatched = 0;
    if (hadPeer) ::close(m_peerFd);
    m_peerFd = -1;
    m_peerName.clear();
    m_receiveBuffer = nullptr;
    m_sendData = nullptr;
    ++m_generation;
    wake();
    return hadPeer;
}

bool CCommunicationChannelTcpIp::doEnable()
{
    if (m_peerFd >= 0) return false;
    // The listener outlives a disable, so a later enable only lets the thread take the next client
    // from the backlog.
    if (m_listenFd >= 0) {
        m_accepting = true;
        ++m_generation;
        wake();
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(getPort());
    const char* failure = nullptr;
    int error = 0;
    int fd = -1;
    if (const int result = ::getaddrinfo(m_address.c_str(), port.c_str(), &hints, &found); result != 0) {
        failure = ::gai_strerror(result);
    } else {
        fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
            error = errno;
            failure = std::strerror(error);
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        ::freeaddrinfo(found);
    }
    if (fd < 0) {
        // Traced once per cause: the user tries again.
        if (m_listenError != failure) {
            m_listenError = failure;
            QEL_TRACE(UCSWin32::traceChannel(), Level::Error, Category::Default, "cannot listen on ", m_address, ":",
                      port, ": ", m_listenError);
        }
        return false;
    }
    // After a refusal the person who saw its Error learns that the link is there after all.
    const bool refusedBefore = !m_listenError.empty();
    m_listenError.clear();
    // With port 0 the system has chosen one; keeping it in m_port lets getPort show the real
    // number.
    if (getPort() == 0) {
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                    : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    }
    if (refusedBefore) {
        QEL_TRACE(UCSWin32::traceChannel(), Level::Warning, Category::Default, "listening on ", m_address, ":",
                  static_cast<std::int32_t>(getPort()), " after all: the port is free again, PC tools connect there now");
    } else {
        QEL_TRACE(UCSWin32::traceChannel(), Level::Info, Category::Default, "listening on ", m_address, ":",
                  static_cast<std::int32_t>(getPort()));
    }
    m_listenFd = fd;
    m_accepting = true;
    ++m_generation;
    wake();
    return true;
}

void CCommunicationChannelTcpIp::doDisable()
{
    // The listening socket stays open. Even without a peer closePeer wakes the thread, which then
    // drops the listener from its watch; only the end of a real peer is reported.
    m_accepting = false;
    if (closePeer()) notifyDisconnected();
}

void CCommunicationChannelTcpIp::doReceive(std::int32_t length, std::uint8_t* buffer)
{
    // The length must be above 0: recv answers 0 for an empty buffer too, which tryReceive takes
    // as the peer's end.
    m_receiveBuffer = buffer;
    m_receiveLength = length;
    tryReceive();
    // The I/O thread's wait takes the new watch as it is; it is woken only when that fails.
    if (m_receiveBuffer != nullptr && !watchAllLocked()) wake();
}

void CCommunicationChannelTcpIp::doSend(std::int32_t length, const std::uint8_t* data)
{
    m_sendData = data;
    m_sendLength = length;
    m_sendDone = 0;
    // The stall clock starts with the send, so idle time before it does not count.
    m_sendProgress = std::chrono::steady_clock::now();
    trySend();
    if (m_sendData != nullptr && !watchAllLocked()) wake();
}

void CCommunicationChannelTcpIp::tryReceive()
{
    if (m_peerFd < 0 || m_receiveBuffer == nullptr) return;
    const ssize_t count = ::recv(m_peerFd, m_receiveBuffer, static_cast<std::size_t>(m_receiveLength), MSG_DONTWAIT);
    if (count > 0) {
        // Cleared before the report, so that a receive begun from within the callback is not wiped
        // out. One read may deliver less than asked: with room for 100 bytes and 40 there, 40 are
        // reported.
        m_receiveBuffer = nullptr;
        notifyReceived(static_cast<std::int32_t>(count));
    } else if (count == 0) {
        loseLink("closed by the peer", 0);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        loseLink("receive failed", errno);
    }
}

void CCommunicationChannelTcpIp::trySend()
{
    if (peerTookBytes()) m_sendProgress = std::chrono::steady_clock::now();
    // The condition is read anew after notifySent, whose callback may start another send or end
    // the link.
    while (m_peerFd >= 0 && m_sendData != nullptr) {
        const ssize_t count = ::send(m_peerFd, m_sendData + m_sendDone, static_cast<std::size_t>(m_sendLength - m_sendDone),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) loseLink("send failed", errno);
            return;
        }
        m_sendDone += static_cast<std::int32_t>(count);
        if (count > 0) {
            m_sendProgress = std::chrono::steady_clock::now();
            // The send has raised the queue's level, so the mark is set anew. If 3000 bytes were
            // queued and 2000 are added, the mark is 5000, and a later 4500 counts as taken, which
            // against 3000 it would not.
            peerTookBytes();
        }
        if (m_sendDone == m_sendLength) {
            m_sendData = nullptr;
            notifySent(m_sendLength);
        }
    }
}

bool CCommunicationChannelTcpIp::peerTookBytes()
{
    int unsent = 0;
    if (m_peerFd < 0 || ::ioctl(m_peerFd, SIOCOUTQ, &unsent) != 0) return false;
    // SIOCOUTQ counts bytes the peer has not yet acknowledged. Only a drop since the last look is
    // progress: 5000 and then 4200 gives true, 4200 again gives false. Each look moves the mark,
    // so its answer can be had only once.
    const bool took = unsent < m_unsentInSocket;
    m_unsentInSocket = unsent;
    return took;
}

std::size_t CCommunicationChannelTcpIp::writeAtOnce(const iovec* parts, int count)
{
    CMutexGuard guard(getLock());
    // With a send pending these bytes would land in the middle of its data, so nothing is written.
    // The answer may be less than the total; the rest is the caller's to send, and notifySent is
    // not called.
    if (m_peerFd < 0 || m_sendData != nullptr) return 0;
    msghdr message{};
    message.msg_iov = const_cast<iovec*>(parts);
    message.msg_iovlen = static_cast<std::size_t>(count);
    for (;;) {
        const ssize_t written = ::sendmsg(m_peerFd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written >= 0) {
            // What the queue holds now is the mark for the peer's next taking.
            peerTookBytes();
            return static_cast<std::size_t>(written);
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) loseLink("send failed", errno);
        return 0;
    }
}

void CCommunicationChannelTcpIp::acceptPeer()
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // gone again before it was taken
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // One enable admits one peer; the listener leaves the watch on the thread's next round. All
    // peer fields are set before notifyConnected, whose callback may want to use the link at once.
    m_accepting = false;
    m_peerFd = fd;
    m_unsentInSocket = 0;
    m_peerName = nameOf(reinterpret_cast<sockaddr*>(&address), length);
    ++m_generation;
    QEL_TRACE(UCSWin32::traceChannel(), Level::Info, Category::In, "peer ", m_peerName, " connected to ", m_address, ":",
              static_cast<std::int32_t>(getPort()));
    notifyConnected();
}

void CCommunicationChannelTcpIp::loseLink(const char* reason, int error)
{
    // A peer already gone is not reported a second time.
    if (m_peerFd < 0) return;
    QEL_TRACE(UCSWin32::traceChannel(), Level::Info, Category::In, "peer disconnected: ", reason,
              error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    closePeer();
    notifyDisconnected();
}

void CCommunicationChannelTcpIp::run()
{
    host::setThreadName(host::currentThreadId(), "comHostTcpIp");
    for (;;) {
        std::uint32_t generation;
        bool peer;
        {
            CMutexGuard guard(getLock());
            if (m_stop) return;
            // Noted under the same lock as the watches, so that any later change shows when the
            // lock is taken again.
            generation = m_generation;
            watchAllLocked();
            peer = m_peerFd >= 0;
        }
        // The timeout is the smaller of one second and the limit, so with 10000 ms a stall is
        // noticed about a second late at most.
        epoll_event ready[3];
        // With a peer the thread looks now and then whether a send has stalled.
        const int count = ::epoll_wait(m_epollFd, ready, 3, peer ? std::min(1000, m_stallMs) : -1);
        if (count < 0) continue;
        std::uint32_t listener = 0;
        std::uint32_t events = 0;
        for (int i = 0; i < count; ++i) {
            if (ready[i].data.u32 == wakeTag) {
                // Reading resets the counter to 0; otherwise the wait would return at once every
                // time.
                std::uint64_t value;
                [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &value, sizeof value);
            } else if (ready[i].data.u32 == listenTag) {
                listener = ready[i].events;
            } else {
                events = ready[i].events;
            }
        }
        CMutexGuard guard(getLock());
        if (m_stop) return;
        // The events may concern a socket already closed. Dropping them loses nothing, since epoll
        // reports a condition again while it still holds.
        if (generation != m_generation) continue;
        // With EPOLLOUT trySend looks at the queue itself. Without it, this look keeps a slow peer
        // that still reads from being dropped below.
        if (m_peerFd >= 0 && m_sendData != nullptr && (events & EPOLLOUT) == 0 && peerTookBytes()) {
            m_sendProgress = std::chrono::steady_clock::now();
        }
        if (m_peerFd >= 0 && m_sendData != nullptr && (events & EPOLLOUT) == 0 &&
            std::chrono::steady_clock::now() - m_sendProgress >= std::chrono::milliseconds(m_stallMs)) {
            QEL_TRACE(UCSWin32::traceChannel(), Level::Error, Category::Out, "peer ", m_peerName,
                      " dropped: it has taken no byte for ", static_cast<std::int32_t>(m_stallMs), " ms");
            loseLink("it does not read", 0);
            continue;
        }
        // The peer first: one that has just left makes room for the one behind it.
        if ((events & (EPOLLERR | EPOLLHUP)) != 0) {
            loseLink("the socket failed", 0);
        } else if ((events & EPOLLRDHUP) != 0) {
            loseLink("closed by the peer", 0);
        } else {
            if (events & EPOLLIN) tryReceive();
            // The receive may have ended the link or, through its callback, changed the state; the
            // events then no longer apply.
            if (generation == m_generation && (events & EPOLLOUT)) trySend();
        }
        if (generation != m_generation || (listener & EPOLLIN) == 0) continue;
        if (m_peerFd < 0 && m_accepting) acceptPeer();
    }
}

}  // namespace UCSWin32
