// Throughput of 1 MiB messages over the serial protocol on a loopback link, beside a plain
// socket copy of the same bytes: the system sends a message on a Main id and a tool reads its
// packets; a tool sends a message and the system hands it whole to the id's callback; and one
// thread writes the framed bytes into a loopback socket while another reads them.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "BenchCounters.h"
#include "BenchFramework.h"
#include "LoopbackSockets.h"
#include "OnThread.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDS/CSerialProtokollMGR.h"
#include "messaging/SPDS/SpdFraming.h"
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"
#include "serialisation/BTI/ITypedReader.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"

namespace {

constexpr std::size_t kMessage = 1 << 20;
constexpr std::uint8_t kId = 200;

const std::string& message()
{
    static const std::string bytes = [] {
        std::string s(kMessage, '\0');
        std::uint32_t x = 12345;
        for (char& c : s) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        return s;
    }();
    return bytes;
}

// Counts what reaches the id: messages taken out of the port and their bytes, sends done and
// refused, and the links that came up.
class Sink : public SPDI::IProtokollCB {
public:
    void onConnectionFailed() override
    {
        failed.fetch_add(1);
        settle();
    }
    void onConnected() override
    {
        connected.fetch_add(1);
        connected.notify_one();
    }
    void onReceived() override
    {
        SPDI::CReaderPtr reader = port.load()->getReader();
        if (reader.get() == nullptr) return;
        bytes += reader->getBytesLeft();
        received.fetch_add(1);
        received.notify_one();
    }
    void onSent() override
    {
        sent.fetch_add(1);
        settle();
    }
    void settle()
    {
        settled.fetch_add(1);
        settled.notify_one();
    }
    std::atomic<SPDI::IProtokollPort*> port{nullptr};
    std::atomic<int> received{0};
    std::atomic<int> sent{0};
    std::atomic<int> failed{0};
    std::atomic<int> settled{0};  // sends done or refused
    std::atomic<int> connected{0};
    std::atomic<std::int64_t> bytes{0};
};

// The tool's side of the link: it reads the packets as they come, with one copy of each byte
// out of the socket, as the plain copy does, and counts the payload of the id's messages. A
// read that waits longer than the limit ends the message as lost.
class ToolReader {
public:
    explicit ToolReader(int fd) : m_fd(fd)
    {
        const timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }

    // Reads until one message of the id has ended; answers its size, 0 when the link failed.
    std::size_t readMessage()
    {
        std::size_t size = 0;
        for (;;) {
            if (m_pos == m_have) {
                const ssize_t n = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
                if (n <= 0) return 0;
                m_have = static_cast<std::size_t>(n);
                m_pos = 0;
            }
            if (m_headerHave < SPDS::Framing::headerSize) {
                while (m_headerHave < SPDS::Framing::headerSize && m_pos < m_have) m_header[m_headerHave++] = m_buffer[m_pos++];
                if (m_headerHave < SPDS::Framing::headerSize) continue;
                m_payloadLeft = m_header[3] | (m_header[4] << 8);
            }
            const std::size_t take = std::min(m_payloadLeft, m_have - m_pos);
            m_pos += take;
            m_payloadLeft -= take;
            const bool ours = m_header[1] == kId;
            if (ours) size += take;
            if (m_payloadLeft != 0) continue;
            m_headerHave = 0;
            if (ours && (m_header[2] & SPDS::Framing::flagEnd) != 0) return size;
        }
    }

private:
    int m_fd;
    unsigned char m_buffer[1 << 16];
    std::size_t m_have = 0;
    std::size_t m_pos = 0;
    unsigned char m_header[SPDS::Framing::headerSize] = {};
    std::size_t m_headerHave = 0;
    std::size_t m_payloadLeft = 0;
};

struct Steps : SYMI::IManagerCB {
    void stepDone() override {}
    void fatalError() override {}
};

// The serial protocol on a free loopback port with a sink on id 200 and a tool connected.
class Link : public BenchFramework {
public:
    Link()
    {
        IOPMgr::CIOPointMGR::create();
        m_channel = new UCSWin32::CCommunicationChannelTcpIp("127.0.0.1", 0);
        m_manager = new SPDS::CSerialProtokollMGR;
        m_manager->registerWithThreadMgr();
        m_onSpd = new OnThread(m_manager->getThread());
        m_onSpd->run([this] {
            m_manager->doCreateSubSystem();
            m_manager->doResolveRelations();
            m_manager->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&m_steps)));
            sink.port = m_manager->registerProtokollCB(kId, &sink);
        });
        tool = connectTo(m_channel->getPort());
        reader = std::make_unique<ToolReader>(tool);
        // A message sent before the system has taken the peer fails at once: wait for it.
        for (int seen = sink.connected.load(); seen == 0; seen = sink.connected.load()) sink.connected.wait(seen);
    }
    ~Link()
    {
        ::close(tool);
        m_onSpd->run([this] {
            m_manager->releaseProtokollPort(sink.port.load());
            m_manager->doTerminate();
            delete m_manager;
        });
        delete m_channel;
        IOPMgr::CIOPointMGR::destroy();
        delete m_onSpd;
    }

    Sink sink;
    int tool = -1;
    std::unique_ptr<ToolReader> reader;

private:
    Steps m_steps;
    UCSWin32::CCommunicationChannelTcpIp* m_channel = nullptr;
    SPDS::CSerialProtokollMGR* m_manager = nullptr;
    OnThread* m_onSpd = nullptr;
};

void BM_SpdSystemToTool(benchmark::State& state)
{
    Link link;
    SPDI::IProtokollPort* port = link.sink.port.load();
    int done = 0;
    for (auto _ : state) {
        port->send(message());
        if (link.reader->readMessage() != kMessage) {
            state.SkipWithError("message lost");
            break;
        }
        waitFor(link.sink.settled, ++done);
        if (link.sink.failed.load() != 0) {
            state.SkipWithError("send failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
BENCHMARK(BM_SpdSystemToTool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpdToolToSystem(benchmark::State& state)
{
    Link link;
    std::string framed;
    SPDS::Framing::appendPackets(framed, kId, message().data(), message().size());
    int received = 0;
    for (auto _ : state) {
        if (!writeAll(link.tool, framed)) {
            state.SkipWithError("link lost");
            break;
        }
        waitFor(link.sink.received, ++received);
    }
    if (link.sink.bytes.load() != static_cast<std::int64_t>(received) * static_cast<std::int64_t>(kMessage)) {
        state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
BENCHMARK(BM_SpdToolToSystem)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same framed bytes through a bare loopback connection: one thread writes, one reads.
void BM_PlainSocketCopy(benchmark::State& state)
{
    std::uint16_t port = 0;
    const int listener = listenLoopback(port);
    const int writer = connectTo(port);
    const int reader = ::accept(listener, nullptr, nullptr);
    std::string framed;
    SPDS::Framing::appendPackets(framed, kId, message().data(), message().size());
    std::atomic<int> copies{0};
    std::atomic<bool> stop{false};
    std::thread copier([&] {
        char buffer[1 << 16];
        std::size_t got = 0;
        while (!stop.load()) {
            const ssize_t n = ::recv(reader, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            got += static_cast<std::size_t>(n);
            if (got >= framed.size()) {
                got -= framed.size();
                copies.fetch_add(1);
                copies.notify_one();
            }
        }
    });
    int done = 0;
    for (auto _ : state) {
        if (!writeAll(writer, framed)) state.SkipWithError("copy failed");
        waitFor(copies, ++done);
    }
    stop = true;
    ::shutdown(writer, SHUT_RDWR);
    copier.join();
    ::close(writer);
    ::close(reader);
    ::close(listener);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
BENCHMARK(BM_PlainSocketCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
