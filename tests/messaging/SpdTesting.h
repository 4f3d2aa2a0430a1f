// Helpers of the serial-protocol tests: a PC tool on a real loopback socket that speaks the
// packets (written here apart from the system's own framing), also inside the Monitor tunnel
// of Main id 89; protocol callbacks that record, keep and echo what reaches them; and a
// fixture with the framework on a stepped tick, the thread manager, the I/O-point manager, the
// TCP channel on a free loopback port and the serial-protocol manager taken through its steps
// on its own thread.
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/ThreadManagerTesting.h"
#include "support/FreePorts.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "messaging/SPDS/CSerialProtokollMGR.h"
#include "messaging/SPDS/CSpdCommunicationChannelContext.h"
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "support/HandlerGate.h"
#include "support/ThreadTesting.h"
#include "support/TraceLineCollector.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"

namespace spd_testing {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::eventually;

constexpr std::uint8_t tunnelId = 89;

// The packets of one message of the id, as a tool writes them.
inline std::string packetsOf(std::uint8_t id, const std::string& message, std::size_t payload = 4096)
{
    std::string out;
    std::size_t offset = 0;
    do {
        const std::size_t n = std::min(payload, message.size() - offset);
        const bool last = offset + n == message.size();
        out += '\xA5';
        out += static_cast<char>(id);
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out.append(message, offset, n);
        offset += n;
    } while (offset < message.size());
    return out;
}

// One packet with the header fields given as they are.
inline std::string rawPacket(std::uint8_t sync, std::uint8_t id, std::uint8_t flags, std::uint16_t length,
                             const std::string& payload)
{
    std::string out;
    out += static_cast<char>(sync);
    out += static_cast<char>(id);
    out += static_cast<char>(flags);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    return out + payload;
}

// Announcement records {state, id} of a protocol-0 message.
inline std::vector<std::pair<int, int>> recordsOf(const std::string& message)
{
    std::vector<std::pair<int, int>> records;
    for (std::size_t i = 0; i + 1 < message.size(); i += 2) {
        records.emplace_back(static_cast<unsigned char>(message[i]), static_cast<unsigned char>(message[i + 1]));
    }
    return records;
}

// Packets in a byte stream joined into messages per id.
class PacketStream {
public:
    // False on a broken stream.
    bool feed(const std::string& bytes, std::deque<std::pair<std::uint8_t, std::string>>& complete)
    {
        m_buffer += bytes;
        std::size_t pos = 0;
        while (m_buffer.size() - pos >= 5) {
            const auto* h = reinterpret_cast<const unsigned char*>(m_buffer.data() + pos);
            if (h[0] != 0xA5) return false;
            const std::size_t n = h[3] | (h[4] << 8);
            if (m_buffer.size() - pos < 5 + n) break;
            maxPayload = std::max(maxPayload, n);
            std::string& partial = m_partial[h[1]];
            partial.append(m_buffer, pos + 5, n);
            if (h[2] & 1) complete.emplace_back(h[1], std::exchange(partial, {}));
            pos += 5 + n;
        }
        m_buffer.erase(0, pos);
        return true;
    }
    std::size_t maxPayload = 0;

private:
    std::string m_buffer;
    std::map<std::uint8_t, std::string> m_partial;
};

using testing_support::canListenOnLoopback;
using testing_support::freePort;

// A PC tool on the link.
class SpdClient {
public:
    SpdClient() = default;
    ~SpdClient() { close(); }
    SpdClient(const SpdClient&) = delete;
    SpdClient& operator=(const SpdClient&) = delete;

    // One attempt.
    bool connect(std::uint16_t port, const char* address = "127.0.0.1")
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &to.sin_addr);
        // A connect to a local port nobody listens on can meet itself (the same port chosen as
        // its own): that is no server either.
        sockaddr_in self{};
        socklen_t length = sizeof self;
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
            (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&self), &length) == 0 && self.sin_port == to.sin_port &&
             self.sin_addr.s_addr == to.sin_addr.s_addr)) {
            close();
            return false;
        }
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return true;
    }
    // Tries again until the server takes the connection or the limit has passed.
    bool connectWithin(std::uint16_t port, std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = Clock::now() + limit;
        while (!connect(port)) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    void close()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        m_closed = false;
        m_stream = PacketStream();
        m_tunnel = PacketStream();
        m_messages.clear();
        m_monitor.clear();
    }
    bool isOpen() const { return m_fd >= 0; }

    bool sendRaw(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool sendMessage(std::uint8_t id, const std::string& message) { return sendRaw(packetsOf(id, message)); }
    // Monitor packets wrapped in Main id-89 messages of at most `chunk` bytes.
    bool sendMonitorMessage(std::uint8_t id, const std::string& message, std::size_t chunk = 1000)
    {
        const std::string inner = packetsOf(id, message);
        for (std::size_t offset = 0; offset < inner.size(); offset += chunk) {
            if (!sendMessage(tunnelId, inner.substr(offset, chunk))) return false;
        }
        return true;
    }

    // The next Main message of any id but 89 (whose bytes go to the tunnel).
    std::optional<std::pair<std::uint8_t, std::string>> readMessage(std::chrono::milliseconds limit = 10s)
    {
        return next(m_messages, limit);
    }
    // The next message of the id; earlier ones of other ids are dropped.
    std::optional<std::string> readMessageOf(std::uint8_t id, std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            auto message = readMessage(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
            if (!message) return std::nullopt;
            if (message->first == id) return std::move(message->second);
        }
    }
    // The next message of any id from the tunnel.
    std::optional<std::pair<std::uint8_t, std::string>> readMonitorMessage(std::chrono::milliseconds limit = 10s)
    {
        return next(m_monitor, limit);
    }
    // The next message of the Monitor id from the tunnel; earlier ones of other ids dropped.
    std::optional<std::string> readMonitorMessageOf(std::uint8_t id, std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            auto message = readMonitorMessage(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
            if (!message) return std::nullopt;
            if (message->first == id) return std::move(message->second);
        }
    }
    // Reads the announcements on id 0 of Main (or of the Monitor tunnel) until they have opened
    // every id: a tool sends on an id only after that, since the program opens its ids one by one.
    bool awaitAnnounced(std::vector<int> ids, bool onMonitor = false, std::chrono::milliseconds limit = 20s)
    {
        const auto deadline = Clock::now() + limit;
        while (!ids.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            const std::optional<std::string> message = onMonitor ? readMonitorMessageOf(0, left) : readMessageOf(0, left);
            if (!message) return false;
            for (const auto& [state, id] : recordsOf(*message)) {
                if (state == 1) std::erase(ids, id);
            }
        }
        return true;
    }
    // True once the server has closed the connection (within the limit).
    bool waitClosed(std::chrono::milliseconds limit = 10s)
    {
        const auto deadline = Clock::now() + limit;
        while (!m_closed) {
            if (!readSome(deadline) && !m_closed && Clock::now() > deadline) return false;
        }
        return true;
    }
    std::size_t maxPayloadSeen() const { return m_stream.maxPayload; }
    int fd() const { return m_fd; }

private:
    using Messages = std::deque<std::pair<std::uint8_t, std::string>>;

    // The first of the messages, read for until the limit has passed.
    std::optional<std::pair<std::uint8_t, std::string>> next(Messages& messages, std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (messages.empty()) {
            if (!readSome(deadline)) return std::nullopt;
        }
        auto message = std::move(messages.front());
        messages.pop_front();
        return message;
    }
    // Reads what arrives before the deadline; false on time-out or close.
    bool readSome(Clock::time_point deadline)
    {
        if (m_fd < 0 || m_closed) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            m_closed = true;
            return false;
        }
        std::deque<std::pair<std::uint8_t, std::string>> complete;
        EXPECT_TRUE(m_stream.feed(std::string(buffer, static_cast<std::size_t>(n)), complete));
        for (auto& message : complete) {
            if (message.first == tunnelId) {
                EXPECT_TRUE(m_tunnel.feed(message.second, m_monitor));
            } else {
                m_messages.push_back(std::move(message));
            }
        }
        return true;
    }

    int m_fd = -1;
    bool m_closed = false;
    PacketStream m_stream;
    PacketStream m_tunnel;
    std::deque<std::pair<std::uint8_t, std::string>> m_messages;
    std::deque<std::pair<std::uint8_t, std::string>> m_monitor;
};

// A protocol callback that counts every call; it takes each received message out of its port
// (and echoes it back when asked to).
class RecordingCB : public SPDI::IProtokollCB {
public:
    void onConnectionFailed() override { note(connectionFailed); }
    void onConnected() override { note(connected); }
    void onDisconnected() override { note(disconnected); }
    void onSent() override { note(sent); }
    void onReceived() override
    {
        if (drain) {
            SPDI::IProtokollPort* p = port.load();
            SPDI::CReaderPtr reader = p->getReader();
            if (reader.get() != nullptr) {
                std::string bytes = SPDI::readMessageBytes(*reader.get());
                // Kept before the echo: the echo may reach the tool before it returns.
                {
                    std::lock_guard lock(m_mutex);
                    m_messages.push_back(bytes);
                }
                if (echo) {
                    SPDI::CWriterPtr writer = p->getWriter();
                    writer->writeRaw(bytes.data(), static_cast<int>(bytes.size()));
                }
            }
        }
        note(received);
    }

    std::vector<std::string> messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // Waits up to ten seconds until the counter reaches the value.
    bool waitFor(const std::atomic<int>& counter, int value)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return counter.load() >= value; });
    }

    std::atomic<SPDI::IProtokollPort*> port{nullptr};
    std::atomic<bool> drain{true};
    std::atomic<bool> echo{false};
    std::atomic<int> connectionFailed{0};
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
    std::atomic<int> received{0};
    std::atomic<int> sent{0};

private:
    void note(std::atomic<int>& counter)
    {
        {
            std::lock_guard lock(m_mutex);
            ++counter;
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_messages;
};

// The serial protocol as the process-wide instance without a system manager to register with:
// it hands every call to the manager under test.
class InstalledProtocol : public SPDI::ISerialProtokollMGR {
public:
    explicit InstalledProtocol(SPDI::ISerialProtokollMGR& manager) : m_manager(manager) { setInstance(this); }
    ~InstalledProtocol() override { clearInstance(this); }
    SPDI::IProtokollPort* registerProtokollCB(std::uint8_t id, SPDI::IProtokollCB* callback) override
    {
        return m_manager.registerProtokollCB(id, callback);
    }
    void unregisterProtokollCB(SPDI::IProtokollPort* port) override { m_manager.unregisterProtokollCB(port); }

private:
    SPDI::ISerialProtokollMGR& m_manager;
};

struct StepCallback : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

// Keeps a runner's thread busy until released (or destroyed): what is posted to the thread
// meanwhile waits in its queue.
class ThreadHold : public HandlerGate {
public:
    explicit ThreadHold(thread_manager_testing::OnThread& runner)
    {
        block();
        m_thread = std::thread([&runner, this] {
            runner.run([this] {
                std::unique_lock lock(m_mutex);
                holdIfBlocked(lock);
            });
        });
        EXPECT_TRUE(waitUntilBlocked());
    }
    ~ThreadHold()
    {
        release();
        m_thread.join();
    }

private:
    std::thread m_thread;
};

// The resident memory of the process in bytes.
inline std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The framework on a stepped tick, the thread manager with the "SPD", "MGC" and "TCS" threads,
// the I/O-point manager with the TCP channel on a free port of 127.0.0.1, and the serial
// protocol manager created, resolved and initialised on its thread. Trace lines are collected.
class SpdTest : public thread_manager_testing::ThreadManagerTest {
protected:
    void SetUp() override
    {
        ThreadManagerTest::SetUp();
        TCSI::setTraceController(&lines);
        writeConfiguration({{"SPD", 10}, {"MGC", 20}, {"TCS", 26}});
        createManager();
        IOPMgr::CIOPointMGR::create();
        channel = new UCSWin32::CCommunicationChannelTcpIp(listenAddress(), 0);
        manager = new SPDS::CSerialProtokollMGR;
        manager->registerWithThreadMgr();
        spdRunner = &make<thread_manager_testing::OnThread>(manager->getThread());
        installed = std::make_unique<InstalledProtocol>(*manager);
        onSpd([&] {
            manager->doCreateSubSystem();
            ASSERT_TRUE(manager->doResolveRelations());
            ASSERT_TRUE(manager->doReadConfiguration());
            manager->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&steps)));
        });
        ASSERT_NE(port(), 0);
    }
    void TearDown() override
    {
        for (SPDI::IProtokollPort* p : ports) delete p;
        ports.clear();
        installed.reset();
        if (manager != nullptr) {
            onSpd([&] {
                manager->doTerminate();
                delete manager;
            });
        }
        delete channel;
        IOPMgr::CIOPointMGR::destroy();
        TCSI::setTraceController(nullptr);
        ThreadManagerTest::TearDown();
    }
    virtual const char* listenAddress() const { return "127.0.0.1"; }

    void onSpd(std::function<void()> action) { ASSERT_TRUE(spdRunner->run(std::move(action))); }
    // Everything queued for the serial protocol's thread so far has been handled.
    void settle() { onSpd([] {}); }
    std::uint16_t port() const { return channel->getPort(); }

    // A callback that outlives every port (the fixture's ports go before it).
    RecordingCB& makeCB() { return *callbacks.emplace_back(std::make_unique<RecordingCB>()); }
    // A registered callback whose port the fixture deletes at the end.
    SPDI::IProtokollPort* registerCB(std::uint8_t id, RecordingCB& callback)
    {
        SPDI::IProtokollPort* p = manager->registerProtokollCB(id, &callback);
        callback.port = p;
        if (p != nullptr) ports.push_back(p);
        return p;
    }
    void release(SPDI::IProtokollPort* p)
    {
        std::erase(ports, p);
        manager->releaseProtokollPort(p);
    }
    // A client connected, with the Main announcement read.
    std::vector<std::pair<int, int>> connect(SpdClient& client)
    {
        EXPECT_TRUE(client.connectWithin(port()));
        std::optional<std::string> announcement = client.readMessageOf(0);
        EXPECT_TRUE(announcement.has_value());
        return announcement ? recordsOf(*announcement) : std::vector<std::pair<int, int>>{};
    }
    bool linkConnected() { return manager->getMainContext()->isConnected(); }

    testing_support::TraceLineCollector lines;
    UCSWin32::CCommunicationChannelTcpIp* channel = nullptr;
    SPDS::CSerialProtokollMGR* manager = nullptr;
    std::unique_ptr<InstalledProtocol> installed;
    thread_manager_testing::OnThread* spdRunner = nullptr;
    StepCallback steps;
    std::vector<std::unique_ptr<RecordingCB>> callbacks;
    std::vector<SPDI::IProtokollPort*> ports;
};

// The remote script request of protocol id 2: the script after its length in ten places.
inline std::string scriptRequest(const std::string& script)
{
    char length[16];
    std::snprintf(length, sizeof length, "%10d", static_cast<int>(script.size()));
    return "<CSI_Command>" + std::string(length) + script + "</CSI_Command>";
}

// A request of the parameter context (protocol id 1): command, id, value as three 32-bit fields.
inline std::string parameterRequest(std::int32_t command, std::int32_t id, std::int32_t value)
{
    const std::int32_t fields[3] = {command, id, value};
    return std::string(reinterpret_cast<const char*>(fields), sizeof fields);
}

// The value in the next answer "4 <id> <value>" about the id on the parameter context, reading
// past up to 50 other answers.
inline std::optional<std::string> announcedValue(SpdClient& tool, std::int32_t id)
{
    const std::string prefix = "4 " + std::to_string(id) + " ";
    for (int i = 0; i < 50; ++i) {
        const std::optional<std::string> answer = tool.readMessageOf(1, std::chrono::seconds(20));
        if (!answer) return std::nullopt;
        if (answer->size() > 2 && answer->substr(2).rfind(prefix, 0) == 0) return answer->substr(2 + prefix.size());
    }
    return std::nullopt;
}

}  // namespace spd_testing
