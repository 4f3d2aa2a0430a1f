// The serial protocol over a real loopback link: announcements, ports and callbacks, long
// messages, the Monitor tunnel, link loss and reconnection, a second client, hostile input,
// a slow reader and the bind address.
#include <gtest/gtest.h>

#include <poll.h>
#include <zlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "SpdTesting.h"
#include "messaging/SPDS/CSpdCommunicationChannelContext.h"
#include "messaging/SPDS/SpdFraming.h"
#include "support/FileAccessTesting.h"

namespace {

using namespace spd_testing;
using Records = std::vector<std::pair<int, int>>;

std::uint32_t crcOf(const std::string& bytes)
{
    return static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

class CSerialProtokollMGRTest : public SpdTest {
protected:
    // Ports 200 for a big message and 201 for small ones, and a tool connected to them.
    void connectBigAndSmall()
    {
        big = &makeCB();
        small = &makeCB();
        bigPort = registerCB(200, *big);
        smallPort = registerCB(201, *small);
        connect(tool);
        ASSERT_TRUE(big->waitFor(big->connected, 1));
    }
    // Once all has gone: each port was told of each of its messages, and nothing failed.
    void expectAllSent(int bigSent, int smallSent)
    {
        settle();
        EXPECT_EQ(big->sent.load(), bigSent);
        EXPECT_EQ(small->sent.load(), smallSent);
        EXPECT_EQ(big->connectionFailed.load() + small->connectionFailed.load(), 0);
    }

    RecordingCB* big = nullptr;
    RecordingCB* small = nullptr;
    SPDI::IProtokollPort* bigPort = nullptr;
    SPDI::IProtokollPort* smallPort = nullptr;
    SpdClient tool;
};

TEST_F(CSerialProtokollMGRTest, AClientGetsTheAnnouncementAndAnEcho)
{
    EXPECT_EQ(manager->getName(), "SPD");
    EXPECT_EQ(steps.done.load(), 1);
    RecordingCB& echo = makeCB();
    echo.echo = true;
    ASSERT_NE(registerCB(200, echo), nullptr);
    SpdClient client;
    // Every registered Main id, ascending, the tunnel's 89 among them.
    EXPECT_EQ(connect(client), (Records{{1, 89}, {1, 200}}));
    ASSERT_TRUE(echo.waitFor(echo.connected, 1));

    ASSERT_TRUE(client.sendMessage(200, "abc"));
    EXPECT_EQ(client.readMessageOf(200), "abc");
    ASSERT_TRUE(echo.waitFor(echo.sent, 1));
    settle();
    EXPECT_EQ(echo.received.load(), 1);
    EXPECT_EQ(echo.sent.load(), 1);
    EXPECT_EQ(echo.messages(), std::vector<std::string>{"abc"});
    EXPECT_EQ(echo.connectionFailed.load(), 0);
}

TEST_F(CSerialProtokollMGRTest, MegabyteMessagesArriveIntactInBothDirections)
{
    RecordingCB& echo = makeCB();
    echo.echo = true;
    registerCB(200, echo);
    SpdClient client;
    connect(client);
    const std::string message = testing_support::randomBytes(1 << 20, 11);
    ASSERT_TRUE(client.sendMessage(200, message));
    const std::optional<std::string> back = client.readMessageOf(200, 10s);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), message.size());
    EXPECT_EQ(crcOf(*back), crcOf(message));
    EXPECT_EQ(crcOf(echo.messages().at(0)), crcOf(message));
    EXPECT_LE(client.maxPayloadSeen(), 4096u);
    ASSERT_TRUE(echo.waitFor(echo.sent, 1));
    EXPECT_EQ(echo.sent.load(), 1);
}

// What a tool reads of one big message of id 200 and small ones of id 201, packet by packet.
struct BigAndSmalls {
    std::string big;
    bool bigEnded = false;
    std::vector<std::string> smalls;
    // A packet of another id came between the big message's first and last.
    bool interleaved = false;
};

BigAndSmalls readBigAndSmalls(SpdClient& client, std::size_t smallCount)
{
    BigAndSmalls got;
    std::string stream;
    std::size_t pos = 0;
    bool bigStarted = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((!got.bigEnded || got.smalls.size() < smallCount) && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{client.fd(), POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::recv(client.fd(), buffer, sizeof buffer, 0);
        if (n <= 0) break;
        stream.append(buffer, static_cast<std::size_t>(n));
        while (stream.size() - pos >= 5) {
            const auto* h = reinterpret_cast<const unsigned char*>(stream.data() + pos);
            const std::size_t length = h[3] | (h[4] << 8);
            if (stream.size() - pos < 5 + length) break;
            const std::string payload = stream.substr(pos + 5, length);
            if (h[1] == 200) {
                bigStarted = true;
                got.big += payload;
                got.bigEnded = (h[2] & 1) != 0;
            } else {
                got.interleaved = got.interleaved || (bigStarted && !got.bigEnded);
                if (h[1] == 201) got.smalls.push_back(payload);
            }
            pos += 5 + length;
        }
    }
    return got;
}

// The big message came whole, in one run of its packets.
void expectWhole(const BigAndSmalls& got, const std::string& message)
{
    EXPECT_FALSE(got.interleaved);
    ASSERT_TRUE(got.bigEnded);
    EXPECT_EQ(crcOf(got.big), crcOf(message));
}

// Also when the big message is more than the socket takes at once and the tool reads late.
TEST_F(CSerialProtokollMGRTest, ABigMessageGoesOutBackToBackWhileAnotherThreadSends)
{
    ASSERT_NO_FATAL_FAILURE(connectBigAndSmall());
    int round = 0;
    int smallCount = 0;
    for (const std::size_t size : {(std::size_t(3) << 20) + 1234, std::size_t(12) << 20}) {
        SCOPED_TRACE(size);
        ++round;
        const std::string message = testing_support::randomBytes(size, 20 + round);
        // The other thread sends all the time the big message is being sent.
        std::atomic<bool> started{false};
        std::atomic<bool> bigDone{false};
        const int smallFirst = smallCount;
        std::thread other([&] {
            while (!bigDone.load() && smallCount - smallFirst < 20000) {
                smallPort->send("s" + std::to_string(smallCount++));
                started = true;
            }
        });
        while (!started.load()) std::this_thread::yield();
        bigPort->send(message);
        bigDone = true;
        other.join();
        const BigAndSmalls got = readBigAndSmalls(tool, std::size_t(smallCount - smallFirst));
        ASSERT_NO_FATAL_FAILURE(expectWhole(got, message));
        ASSERT_EQ(got.smalls.size(), std::size_t(smallCount - smallFirst));
        for (int i = 0; i < smallCount - smallFirst; ++i) EXPECT_EQ(got.smalls[i], "s" + std::to_string(smallFirst + i));
        ASSERT_TRUE(big->waitFor(big->sent, round));
        ASSERT_TRUE(small->waitFor(small->sent, smallCount));
    }
    expectAllSent(round, smallCount);
}

// A big message sent while nothing else is being sent goes to the socket at once; what the
// socket does not take goes out before anything sent meanwhile or after it.
TEST_F(CSerialProtokollMGRTest, ABigMessageWrittenAtOnceStaysAheadOfLaterMessages)
{
    ASSERT_NO_FATAL_FAILURE(connectBigAndSmall());
    int round = 0;
    // Taken whole by the socket, a packet more than a megabyte, more than the socket takes.
    for (const std::size_t size : {std::size_t(64) << 10, (std::size_t(1) << 20) + 1, std::size_t(15) << 20}) {
        SCOPED_TRACE(size);
        ++round;
        const std::string message = testing_support::randomBytes(size, round);
        // Small messages from another thread while the big one is written, one after it; the
        // tool reads only once all are sent.
        std::atomic<bool> go{false};
        std::thread other([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 100; ++i) smallPort->send("d" + std::to_string(i));
        });
        go = true;
        bigPort->send(message);
        other.join();
        smallPort->send("after");
        const BigAndSmalls got = readBigAndSmalls(tool, 101);
        ASSERT_NO_FATAL_FAILURE(expectWhole(got, message));
        ASSERT_EQ(got.smalls.size(), 101u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(got.smalls[i], "d" + std::to_string(i));
        EXPECT_EQ(got.smalls.back(), "after");
        ASSERT_TRUE(big->waitFor(big->sent, round));
        ASSERT_TRUE(small->waitFor(small->sent, 101 * round));
    }
    expectAllSent(round, 101 * round);
}

TEST_F(CSerialProtokollMGRTest, RegistrationRulesAndAnnouncementsWhileConnected)
{
    RecordingCB& a = makeCB();
    RecordingCB& b = makeCB();
    RecordingCB& c = makeCB();
    RecordingCB& d = makeCB();
    EXPECT_EQ(registerCB(0, a), nullptr);
    EXPECT_EQ(registerCB(89, a), nullptr);  // the tunnel has it
    ASSERT_NE(registerCB(200, a), nullptr);
    EXPECT_EQ(registerCB(200, b), nullptr);
    // 80 to 88 land in the Monitor context.
    ASSERT_NE(registerCB(81, c), nullptr);
    ASSERT_NE(registerCB(85, d), nullptr);
    EXPECT_EQ(manager->getMonitorContext()->getRegisteredIds(), (std::vector<std::uint8_t>{81, 85}));
    EXPECT_EQ(manager->getMainContext()->getRegisteredIds(), (std::vector<std::uint8_t>{89, 200}));
    EXPECT_TRUE(lines.waitFor("SPDS", "protocol 0 refused"));

    SpdClient client;
    connect(client);
    EXPECT_EQ(recordsOf(client.readMonitorMessageOf(0).value_or("-")), (Records{{1, 81}, {1, 85}}));
    RecordingCB& late = makeCB();
    SPDI::IProtokollPort* port = registerCB(150, late);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(recordsOf(client.readMessageOf(0).value_or("-")), (Records{{1, 150}}));
    release(port);
    EXPECT_EQ(recordsOf(client.readMessageOf(0).value_or("-")), (Records{{0, 150}}));
    // Free again, and a released port is called no more.
    EXPECT_NE(registerCB(150, late), nullptr);
    EXPECT_EQ(late.connected.load(), 0);
}

TEST_F(CSerialProtokollMGRTest, TheMonitorContextRunsInsideId89BothWays)
{
    RecordingCB& monitor = makeCB();
    RecordingCB& snapshot = makeCB();
    monitor.echo = true;
    snapshot.echo = true;
    registerCB(81, monitor);
    registerCB(85, snapshot);
    SpdClient client;
    connect(client);
    ASSERT_TRUE(client.readMonitorMessageOf(0).has_value());
    // Monitor packets cut across id-89 messages anywhere.
    ASSERT_TRUE(client.sendMonitorMessage(81, "hello", 3));
    EXPECT_EQ(client.readMonitorMessageOf(81), "hello");
    const std::string big = testing_support::randomBytes(300000, 5);
    ASSERT_TRUE(client.sendMonitorMessage(85, big, 7000));
    const std::optional<std::string> back = client.readMonitorMessageOf(85, 10s);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(crcOf(*back), crcOf(big));
    EXPECT_TRUE(monitor.waitFor(monitor.sent, 1));
    EXPECT_EQ(snapshot.messages().size(), 1u);
}

TEST_F(CSerialProtokollMGRTest, LinkLossReachesEveryPortAndAReconnectWorksAtOnce)
{
    RecordingCB& main = makeCB();
    RecordingCB& monitor = makeCB();
    registerCB(200, main);
    SPDI::IProtokollPort* monitorPort = registerCB(81, monitor);
    SpdClient client;
    connect(client);
    ASSERT_TRUE(monitor.waitFor(monitor.connected, 1));
    // Half of a megabyte message, then the peer is gone.
    const std::string packets = packetsOf(200, testing_support::randomBytes(1 << 20, 2));
    ASSERT_TRUE(client.sendRaw(packets.substr(0, packets.size() / 2)));
    ASSERT_TRUE(eventually([&] { return channel->getPort() != 0; }));
    client.close();
    const auto lost = Clock::now();
    for (RecordingCB* cb : {&main, &monitor}) {
        ASSERT_TRUE(cb->waitFor(cb->disconnected, 1));
        EXPECT_GE(cb->connectionFailed.load(), 1);
        EXPECT_EQ(cb->received.load(), 0);
    }
    // A message flushed while nobody is there fails before the flush returns.
    const int failedBefore = monitor.connectionFailed.load();
    {
        SPDI::CWriterPtr writer = monitorPort->getWriter();
        writer->writeULong(8);
    }
    EXPECT_EQ(monitor.connectionFailed.load(), failedBefore + 1);

    SpdClient again;
    ASSERT_TRUE(again.connectWithin(port(), 1s));
    EXPECT_LT(Clock::now() - lost, 1s);
    EXPECT_EQ(recordsOf(again.readMessageOf(0).value_or("-")), (Records{{1, 89}, {1, 200}}));
    EXPECT_EQ(recordsOf(again.readMonitorMessageOf(0).value_or("-")), (Records{{1, 81}}));
    ASSERT_TRUE(main.waitFor(main.connected, 2));
    ASSERT_TRUE(again.sendMessage(200, "after"));
    ASSERT_TRUE(main.waitFor(main.received, 1));
    EXPECT_EQ(main.messages(), std::vector<std::string>{"after"});
}

// A message flushed while no peer is taken fails before the flush returns, also when the
// tool's connection is made but the link is not up yet; once onConnected has come, it arrives.
TEST_F(CSerialProtokollMGRTest, AMessageFlushedBeforeTheLinkIsUpFailsAtOnceAndOneAfterItArrives)
{
    RecordingCB& cb = makeCB();
    SPDI::IProtokollPort* p = registerCB(200, cb);
    const auto flush = [&](const std::string& text) {
        SPDI::CWriterPtr writer = p->getWriter();
        writer->writeRaw(text.data(), static_cast<int>(text.size()));
    };
    flush("before");
    EXPECT_EQ(cb.connectionFailed.load(), 1);
    SpdClient client;
    {
        // The peer's arrival waits behind the hold.
        ThreadHold hold(*spdRunner);
        ASSERT_TRUE(client.connectWithin(port()));
        flush("coming up");
        EXPECT_EQ(cb.connectionFailed.load(), 2);
    }
    ASSERT_TRUE(cb.waitFor(cb.connected, 1));
    flush("up");
    EXPECT_EQ(recordsOf(client.readMessageOf(0).value_or("-")), (Records{{1, 89}, {1, 200}}));
    const std::optional<std::string> message = client.readMessageOf(200);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, "up");
    ASSERT_TRUE(cb.waitFor(cb.sent, 1));
    EXPECT_EQ(cb.connectionFailed.load(), 2);
    // Nothing of the failed ones came after it.
    EXPECT_FALSE(client.readMessageOf(200, 100ms).has_value());
}

// A second client waits, hearing nothing, while the first is served; it is served once the
// first has gone.
TEST_F(CSerialProtokollMGRTest, ASecondClientDoesNotDisturbTheFirstAndIsServedAfterIt)
{
    RecordingCB& echo = makeCB();
    echo.echo = true;
    registerCB(200, echo);
    SpdClient first;
    connect(first);
    SpdClient second;
    ASSERT_TRUE(second.connect(port()));
    EXPECT_FALSE(second.readMessage(200ms).has_value());
    ASSERT_TRUE(first.sendMessage(200, "still here"));
    EXPECT_EQ(first.readMessageOf(200), "still here");
    first.close();
    EXPECT_EQ(recordsOf(second.readMessageOf(0).value_or("-")), (Records{{1, 89}, {1, 200}}));
    ASSERT_TRUE(second.sendMessage(200, "next"));
    EXPECT_EQ(second.readMessageOf(200), "next");
}

// Each of many tools that connect and close at once is taken on its first attempt and greeted
// without delay.
TEST_F(CSerialProtokollMGRTest, QuickConnectAndCloseCyclesAreEachTakenAtOnce)
{
    for (int cycle = 0; cycle < 200; ++cycle) {
        SCOPED_TRACE(cycle);
        SpdClient client;
        const auto start = Clock::now();
        ASSERT_TRUE(client.connect(port()));
        ASSERT_TRUE(client.readMessageOf(0, 2s).has_value());
        EXPECT_LT(Clock::now() - start, 500ms);
    }
}

TEST_F(CSerialProtokollMGRTest, HostileInputDropsTheLinkOnlyAndMemoryStaysBounded)
{
    RecordingCB& echo = makeCB();
    echo.echo = true;
    registerCB(200, echo);
    std::string overLimit;
    for (std::size_t sent = 0; sent <= SPDS::Framing::maxMessage; sent += 4096) {
        overLimit += rawPacket(0xA5, 200, 0, 4096, std::string(4096, 'r'));
    }
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"10 MB of random bytes", testing_support::randomBytes(10 * 1000 * 1000, 99), "Main: a packet"},
        {"a bad sync", rawPacket(0x5A, 200, 1, 3, "abc"), "Main: a packet without its sync byte"},
        {"reserved flags", rawPacket(0xA5, 200, 0x80, 3, "abc"), "Main: a packet with reserved flag bits set"},
        {"an oversize length", rawPacket(0xA5, 200, 1, 65535, std::string(100, 'x')), "Main: a packet payload above"},
        {"unfinished messages above the limit", overLimit, "Main: unfinished messages above the size limit"},
        {"a broken tunnel", packetsOf(89, rawPacket(0x11, 81, 1, 0, "")), "Monitor: a packet without its sync byte"},
    };
    [[maybe_unused]] const std::size_t residentBefore = residentBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        SpdClient client;
        connect(client);
        client.sendRaw(c.bytes);  // the server may close before it has all
        EXPECT_TRUE(client.waitClosed(10s));
        EXPECT_TRUE(lines.waitFor("SPDS", c.error));
        // The process is up and the next peer is served.
        SpdClient next;
        connect(next);
        ASSERT_TRUE(next.sendMessage(200, "ok"));
        EXPECT_EQ(next.readMessageOf(200), "ok");
    }
#ifndef QEL_SANITIZED  // sanitizer allocators keep freed memory
    EXPECT_LT(residentBytes(), residentBefore + 64u * 1024u * 1024u);
#endif
}

TEST_F(CSerialProtokollMGRTest, ForeignIdsInTheTunnelAndUnknownIdsAreDroppedWithoutClosing)
{
    RecordingCB& echo = makeCB();
    RecordingCB& monitor = makeCB();
    echo.echo = true;
    registerCB(200, echo);
    registerCB(81, monitor);
    SpdClient client;
    connect(client);
    ASSERT_TRUE(client.sendMessage(0, std::string("\x01\x05", 2)));  // protocol 0 from a tool is ignored
    ASSERT_TRUE(client.sendMessage(120, "nobody"));
    ASSERT_TRUE(client.sendMessage(120, "nobody again"));
    ASSERT_TRUE(client.sendMessage(89, packetsOf(200, "not in the tunnel")));
    ASSERT_TRUE(client.sendMonitorMessage(81, "cmd"));
    ASSERT_TRUE(client.sendMessage(200, "ping"));
    EXPECT_EQ(client.readMessageOf(200), "ping");
    ASSERT_TRUE(monitor.waitFor(monitor.received, 1));
    EXPECT_EQ(monitor.messages(), std::vector<std::string>{"cmd"});
    EXPECT_TRUE(lines.waitFor("SPDS", "Main: messages of protocol 120 dropped"));
    EXPECT_TRUE(lines.waitFor("SPDS", "Monitor: packet of protocol 200 refused"));
    int warnings = 0;
    for (const std::string& text : lines.texts("SPDS")) warnings += text.find("protocol 120") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(linkConnected());
}

TEST_F(CSerialProtokollMGRTest, ASlowReaderMakesSendsFailInsteadOfGrowingTheQueue)
{
    RecordingCB& trace = makeCB();
    SPDI::IProtokollPort* tracePort = registerCB(80, trace);
    SpdClient client;
    connect(client);
    ASSERT_TRUE(trace.waitFor(trace.connected, 1));
    [[maybe_unused]] const std::size_t residentBefore = residentBytes();
    // A flood of trace-sized records through the tunnel; the client does not read.
    const std::string record(100, 't');
    int sends = 0;
    while (trace.connectionFailed.load() == 0 && sends < 2000000) {
        tracePort->send(record);
        ++sends;
    }
    EXPECT_GT(trace.connectionFailed.load(), 0);
#ifndef QEL_SANITIZED
    EXPECT_LT(residentBytes(), residentBefore + 64u * 1024u * 1024u);
#endif
    // The link itself is still there, and what was queued goes out once the client reads.
    EXPECT_TRUE(linkConnected());
    EXPECT_TRUE(client.readMonitorMessageOf(80).has_value());
}

// A peer whose send queue would pass its bound does not read: its link is dropped with one
// Error that names the channel and the peer, the message that did not fit fails, and the next
// peer is served at once.
TEST_F(CSerialProtokollMGRTest, APeerWhoseSendQueueWouldPassItsBoundIsDropped)
{
    RecordingCB& user = makeCB();
    SPDI::IProtokollPort* sender = registerCB(200, user);
    SpdClient client;
    connect(client);
    ASSERT_TRUE(user.waitFor(user.connected, 1));
    const std::string piece = testing_support::randomBytes(1u << 20, 3);
    int sends = 0;
    while (user.connectionFailed.load() == 0 && sends < 64) {
        sender->send(piece);
        ++sends;
    }
    EXPECT_GT(user.connectionFailed.load(), 0);
    EXPECT_GE(sends, 16);
    ASSERT_TRUE(user.waitFor(user.disconnected, 1));
    EXPECT_TRUE(lines.waitFor("SPDS", "Main: TCP server 127.0.0.1:" + std::to_string(port()) + " with peer 127.0.0.1:"));
    std::size_t errors = 0;
    for (const std::string& text : lines.texts("SPDS")) {
        errors += text.find("the peer does not read: ") != std::string::npos && text.find("; link dropped") != std::string::npos;
    }
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(client.waitClosed());
    SpdClient next;
    connect(next);
    ASSERT_TRUE(user.waitFor(user.connected, 2));
    sender->send("ping");
    EXPECT_EQ(next.readMessageOf(200), "ping");
}

// What the link holds of the peer's stays within one message's limit, counting a message
// still being joined: two big messages for ports that have not taken them wait in the socket
// rather than both in memory, and arrive whole once the first is taken.
TEST_F(CSerialProtokollMGRTest, MessagesWaitingAndInTheMakingStayWithinTheLimitTogether)
{
    RecordingCB& first = makeCB();
    RecordingCB& second = makeCB();
    first.drain = false;
    SPDI::IProtokollPort* firstPort = registerCB(200, first);
    registerCB(201, second);
    SpdClient client;
    connect(client);
    const std::string a = testing_support::randomBytes(12u << 20, 5);
    const std::string b = testing_support::randomBytes(12u << 20, 6);
    std::thread sender([&] { EXPECT_TRUE(client.sendMessage(200, a) && client.sendMessage(201, b)); });
    ASSERT_TRUE(first.waitFor(first.received, 1));
    auto* context = manager->getMainContext();
    // The link reads on until the limit, then waits: nothing changes for half a second.
    for (int still = 0; still < 5;) {
        const std::size_t held = context->getHeldBytes();
        std::this_thread::sleep_for(100ms);
        still = held == context->getHeldBytes() ? still + 1 : 0;
    }
    // The first message alone passes the limit: nothing of the second is read beyond the piece
    // that ended the first.
    EXPECT_LE(context->getHeldBytes(), a.size() + SPDS::CSpdCommunicationChannelContext::waitingShare +
                                           SPDS::CSpdCommunicationChannelContext::receiveChunk);
    EXPECT_EQ(second.received.load(), 0);
    SPDI::CReaderPtr taken = firstPort->getReader();
    ASSERT_NE(taken.get(), nullptr);
    EXPECT_EQ(crcOf(SPDI::readMessageBytes(*taken.get())), crcOf(a));
    ASSERT_TRUE(second.waitFor(second.received, 1));
    sender.join();
    ASSERT_EQ(second.messages().size(), 1u);
    EXPECT_EQ(crcOf(second.messages()[0]), crcOf(b));
}

TEST_F(CSerialProtokollMGRTest, ListensOnTheLoopbackAddressOnly)
{
    EXPECT_EQ(channel->getAddress(), "127.0.0.1");
    SpdClient other;
    EXPECT_FALSE(other.connect(port(), "127.0.0.2"));
    SpdClient client;
    EXPECT_TRUE(client.connect(port(), "127.0.0.1"));
}

class CSerialProtokollMGRAnyAddressTest : public SpdTest {
protected:
    const char* listenAddress() const override { return "0.0.0.0"; }
};

TEST_F(CSerialProtokollMGRAnyAddressTest, ASettingOpensOtherAddresses)
{
    SpdClient client;
    ASSERT_TRUE(client.connect(port(), "127.0.0.2"));
    EXPECT_TRUE(client.readMessageOf(0).has_value());
}

}  // namespace
