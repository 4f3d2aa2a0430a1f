#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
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

CCommunicationChannelTcpIp::CCommunicationChannelTcpIp(std::string address, std::uint16_t port)
    : m_address(std::move(address)), m_port(port), m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    QEL_ASSERT(m_wakeFd >= 0);
    m_thread = std::thread([this] { run(); });
    if (IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance()) points->registerIOPoint(pointName, this);
}

CCommunicationChannelTcpIp::~CCommunicationChannelTcpIp()
{
    if (IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance()) {
        if (points->existsIOPoint(pointName) && points->getIOPoint(pointName) == this) points->unregisterIOPoint(pointName);
    }
    {
        CMutexGuard guard(getLock());
        m_stop = true;
        closePeer();
        if (m_listenFd >= 0) ::close(m_listenFd);
        m_listenFd = -1;
    }
    m_thread.join();
    ::close(m_wakeFd);
}

std::string CCommunicationChannelTcpIp::getDescription()
{
    return "TCP server " + m_address + ":" + std::to_string(getPort());
}

void CCommunicationChannelTcpIp::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

bool CCommunicationChannelTcpIp::closePeer()
{
    const bool hadPeer = m_peerFd >= 0;
    if (hadPeer) ::close(m_peerFd);
    m_peerFd = -1;
    m_receiveBuffer = nullptr;
    m_sendData = nullptr;
    ++m_generation;
    wake();
    return hadPeer;
}

bool CCommunicationChannelTcpIp::doEnable()
{
    if (m_peerFd >= 0) return false;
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
    m_listenError.clear();
    if (getPort() == 0) {
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                    : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    }
    QEL_TRACE(UCSWin32::traceChannel(), Level::Info, Category::Default, "listening on ", m_address, ":",
              static_cast<std::int32_t>(getPort()));
    m_listenFd = fd;
    m_accepting = true;
    ++m_generation;
    wake();
    return true;
}

void CCommunicationChannelTcpIp::doDisable()
{
    m_accepting = false;
    if (closePeer()) notifyDisconnected();
}

void CCommunicationChannelTcpIp::doReceive(std::int32_t length, std::uint8_t* buffer)
{
    m_receiveBuffer = buffer;
    m_receiveLength = length;
    tryReceive();
    if (m_receiveBuffer != nullptr) wake();
}

void CCommunicationChannelTcpIp::doSend(std::int32_t length, const std::uint8_t* data)
{
    m_sendData = data;
    m_sendLength = length;
    m_sendDone = 0;
    trySend();
    if (m_sendData != nullptr) wake();
}

void CCommunicationChannelTcpIp::tryReceive()
{
    if (m_peerFd < 0 || m_receiveBuffer == nullptr) return;
    const ssize_t count = ::recv(m_peerFd, m_receiveBuffer, static_cast<std::size_t>(m_receiveLength), MSG_DONTWAIT);
    if (count > 0) {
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
    while (m_peerFd >= 0 && m_sendData != nullptr) {
        const ssize_t count = ::send(m_peerFd, m_sendData + m_sendDone, static_cast<std::size_t>(m_sendLength - m_sendDone),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) loseLink("send failed", errno);
            return;
        }
        m_sendDone += static_cast<std::int32_t>(count);
        if (m_sendDone == m_sendLength) {
            m_sendData = nullptr;
            notifySent(m_sendLength);
        }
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
    m_accepting = false;
    m_peerFd = fd;
    ++m_generation;
    QEL_TRACE(UCSWin32::traceChannel(), Level::Info, Category::In, "peer ",
              nameOf(reinterpret_cast<sockaddr*>(&address), length), " connected to ", m_address, ":",
              static_cast<std::int32_t>(getPort()));
    notifyConnected();
}

void CCommunicationChannelTcpIp::loseLink(const char* reason, int error)
{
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
        pollfd fds[3] = {{m_wakeFd, POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        std::uint32_t generation;
        {
            CMutexGuard guard(getLock());
            if (m_stop) return;
            generation = m_generation;
            // The listener is watched only while a connection can be taken: the others wait in
            // the backlog. The peer is watched always, for its leaving.
            if (m_accepting) fds[1] = {m_listenFd, POLLIN, 0};
            fds[2] = {m_peerFd, static_cast<short>(POLLRDHUP | (m_receiveBuffer ? POLLIN : 0) | (m_sendData ? POLLOUT : 0)),
                      0};
        }
        // Negative descriptors are left out by poll.
        if (::poll(fds, 3, -1) < 0) continue;
        if (fds[0].revents != 0) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
        }
        CMutexGuard guard(getLock());
        if (m_stop) return;
        if (generation != m_generation) continue;
        // The peer first: one that has just left makes room for the one behind it.
        const short events = fds[2].revents;
        if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            loseLink("the socket failed", 0);
        } else if ((events & POLLRDHUP) != 0) {
            loseLink("closed by the peer", 0);
        } else {
            if (events & POLLIN) tryReceive();
            if (generation == m_generation && (events & POLLOUT)) trySend();
        }
        if (generation != m_generation || (fds[1].revents & POLLIN) == 0) continue;
        if (m_peerFd < 0 && m_accepting) acceptPeer();
    }
}

}  // namespace UCSWin32
