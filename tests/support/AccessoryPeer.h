// An accessory played over the TCP end of the emulated accessory UART: it connects to the
// port, sends bytes and reads the machine's packages (short header: 0xAA, protocol, two 7-bit
// length halves, payload) from the stream; it can answer the machine's pings by itself.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class AccessoryPeer {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Clock = std::chrono::steady_clock;

    static inline const Bytes ping = {0xAA, 0x00, 0x00, 0x01, 0x00};
    // An identification answer: it keeps the link connected and is not answered.
    static inline const Bytes keepAlive = {0xAA, 0x00, 0x00, 0x01, 0x08};

    AccessoryPeer() = default;
    ~AccessoryPeer() { close(); }
    AccessoryPeer(const AccessoryPeer&) = delete;
    AccessoryPeer& operator=(const AccessoryPeer&) = delete;

    bool connect(std::uint16_t port)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close();
            return false;
        }
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return true;
    }
    bool connectWithin(std::uint16_t port, std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!connect(port)) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void close()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_buffer.clear();
    }
    bool send(const Bytes& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // At least one byte more into the buffer before the deadline; false at the deadline or
    // when the machine's end closed the connection.
    bool readSome(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{m_fd, POLLIN, 0};
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
        std::uint8_t chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed = true;
            return false;
        }
        m_buffer.insert(m_buffer.end(), chunk, chunk + n);
        return true;
    }
    // All bytes that arrive within the time.
    Bytes readFor(std::chrono::milliseconds time)
    {
        const auto deadline = Clock::now() + time;
        while (readSome(deadline)) {
        }
        return std::exchange(m_buffer, {});
    }
    // The next package within the limit, pings included; bytes before a start byte are skipped.
    std::optional<Bytes> nextPackage(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            while (!m_buffer.empty() && m_buffer.front() != 0xAA) m_buffer.erase(m_buffer.begin());
            if (m_buffer.size() >= 4) {
                const std::size_t size = 4 + m_buffer[2] * 128u + m_buffer[3];
                if (m_buffer.size() >= size) {
                    Bytes package(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
                    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
                    return package;
                }
            }
            if (!readSome(deadline)) return std::nullopt;
        }
    }
    // The next package that is no ping; with answerPings every ping in between is answered at
    // once with keepAlive.
    std::optional<Bytes> nextAnswer(std::chrono::milliseconds limit, bool answerPings = true)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            std::optional<Bytes> package = nextPackage(left);
            if (!package || *package != ping) return package;
            if (answerPings) send(keepAlive);
        }
    }

    bool closed = false;

private:
    int m_fd = -1;
    Bytes m_buffer;
};

}  // namespace testing_support
