// The TCP server channel on its own, with a recording user: enabling, one peer at a time,
// transfers, disconnection and listening anew on the same port at once; and its manager's
// settings from the registry.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SpdTesting.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "messaging/UCSWin32/CCommunicationChannelTcpIp.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "messaging/UCSWin32/TraceChannel.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/ScopedOSService.h"
#include "support/TraceLineCollector.h"

namespace {

using namespace spd_testing;
using UCSWin32::CCommunicationChannelTcpIp;
using UCSWin32::CUCSWin32MGR;

// Records the notifications; receives into its own buffer.
class ChannelUser : public IOPI::ICommunicationChannelCB {
public:
    void onCommunicationChannelConnected() override { ++connected; }
    void onCommunicationChannelDisconnected() override { ++disconnected; }
    void onCommunicationChannelReceived(std::int32_t length) override
    {
        std::lock_guard lock(mutex);
        received.append(buffer, static_cast<std::size_t>(length));
        ++receives;
    }
    void onCommunicationChannelSent(std::int32_t length) override { sentBytes += length; }
    void onCommunicationChannelTransmissionError() override {}

    std::string receivedText()
    {
        std::lock_guard lock(mutex);
        return received;
    }

    char buffer[16];
    std::mutex mutex;
    std::string received;
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
    std::atomic<int> receives{0};
    std::atomic<std::int32_t> sentBytes{0};
};

class CCommunicationChannelTcpIpTest : public testing::Test {
protected:
    void SetUp() override
    {
        TCSI::setTraceController(&lines);
        IOPMgr::CIOPointMGR::create();
    }
    void TearDown() override
    {
        IOPMgr::CIOPointMGR::destroy();
        TCSI::setTraceController(nullptr);
    }
    // The channel enabled with the user and the peer connected to it.
    void connectPeer(CCommunicationChannelTcpIp& channel, SpdClient& peer)
    {
        channel.registerCallback(&user);
        ASSERT_TRUE(channel.enable());
        ASSERT_TRUE(peer.connect(channel.getPort()));
        ASSERT_TRUE(eventually([&] { return user.connected.load() == 1; }));
    }
    bool receive(CCommunicationChannelTcpIp& channel)
    {
        return channel.receive(sizeof user.buffer, reinterpret_cast<std::uint8_t*>(user.buffer));
    }

    ScopedOSService osService;
    testing_support::TraceLineCollector lines;
    ChannelUser user;
};

TEST_F(CCommunicationChannelTcpIpTest, RegistersUnderItsNameAndNeedsAUserBeforeItListens)
{
    {
        CCommunicationChannelTcpIp channel("127.0.0.1", 0);
        IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
        EXPECT_EQ(IOPI::ICommunicationChannel::fromIOPoint(points->getIOPoint("comHostViaTcpIp")), &channel);
        EXPECT_FALSE(channel.enable());
        EXPECT_FALSE(channel.setup(1, 2));
        EXPECT_EQ(channel.getPort(), 0);
        ASSERT_TRUE(channel.registerCallback(&user));
        ASSERT_TRUE(channel.startup());
        EXPECT_TRUE(channel.enable());
        EXPECT_NE(channel.getPort(), 0);
        EXPECT_EQ(channel.getDescription(), "TCP server 127.0.0.1:" + std::to_string(channel.getPort()));
        EXPECT_FALSE(channel.setup(1, 2));
        EXPECT_FALSE(receive(channel));  // nobody connected
        EXPECT_TRUE(channel.disable());
    }
    EXPECT_FALSE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("comHostViaTcpIp"));
}

TEST_F(CCommunicationChannelTcpIpTest, CarriesBytesToAndFromOnePeerAndListensAgainOnTheSamePort)
{
    UCSWin32::traceChannel().setLevel(TCSI::Level::Info);
    CCommunicationChannelTcpIp channel("127.0.0.1", 0);
    channel.registerCallback(&user);
    ASSERT_TRUE(channel.enable());
    const std::uint16_t port = channel.getPort();
    auto peer = std::make_unique<SpdClient>();
    ASSERT_TRUE(peer->connectWithin(port, 2s));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Taken again right after the disconnect, on the same port.
        ASSERT_TRUE(eventually([&] { return user.connected.load() == round; }));
        // The next client waits, hearing nothing, until this one has gone.
        auto next = std::make_unique<SpdClient>();
        ASSERT_TRUE(next->connect(port));
        EXPECT_FALSE(next->waitClosed(100ms));
        // A receive ends with what one read gives: at most the buffer.
        ASSERT_TRUE(peer->sendRaw("hello, channel " + std::to_string(round)));
        {
            std::lock_guard lock(user.mutex);
            user.received.clear();
        }
        while (user.receivedText().size() < 16) {
            const int before = user.receives.load();
            ASSERT_TRUE(receive(channel));
            ASSERT_TRUE(eventually([&] { return user.receives.load() > before; }));
        }
        EXPECT_EQ(user.receivedText(), "hello, channel " + std::to_string(round));
        const std::string big = testing_support::randomBytes(4 << 20, round);
        const std::int32_t sentBefore = user.sentBytes.load();
        ASSERT_TRUE(channel.send(static_cast<std::int32_t>(big.size()), reinterpret_cast<const std::uint8_t*>(big.data())));
        std::string got;
        char buffer[65536];
        while (got.size() < big.size()) {
            const ssize_t n = ::recv(peer->fd(), buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0);
            got.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_TRUE(got == big);
        ASSERT_TRUE(eventually([&] { return user.sentBytes.load() == sentBefore + static_cast<std::int32_t>(big.size()); }));

        // The peer leaves while a receive is pending: the disconnection, never the receive.
        const int receives = user.receives.load();
        ASSERT_TRUE(receive(channel));
        peer->close();
        ASSERT_TRUE(eventually([&] { return user.disconnected.load() == round; }));
        EXPECT_EQ(user.receives.load(), receives);
        EXPECT_FALSE(receive(channel));
        ASSERT_TRUE(channel.enable());
        EXPECT_EQ(channel.getPort(), port);
        peer = std::move(next);
    }
    EXPECT_TRUE(lines.waitFor("UCSWin32", "peer 127.0.0.1:"));
    // The chosen port is told once, when the port is opened.
    int listening = 0;
    for (const std::string& text : lines.texts("UCSWin32")) listening += text == "listening on 127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(listening, 1);
    UCSWin32::traceChannel().resetLevel();
}

TEST_F(CCommunicationChannelTcpIpTest, DisableWhileConnectedReportsTheDisconnection)
{
    CCommunicationChannelTcpIp channel("127.0.0.1", 0);
    SpdClient peer;
    connectPeer(channel, peer);
    EXPECT_TRUE(channel.disable());
    EXPECT_EQ(user.disconnected.load(), 1);
    EXPECT_TRUE(peer.waitClosed());
    EXPECT_FALSE(channel.disable());
}

// A receive started before the peer's bytes are there ends when they come, each time, also
// while a send waits for the peer to read.
TEST_F(CCommunicationChannelTcpIpTest, PendingReceivesEndWhenTheBytesComeWhileASendRuns)
{
    CCommunicationChannelTcpIp channel("127.0.0.1", 0);
    SpdClient peer;
    connectPeer(channel, peer);
    const std::string big = testing_support::randomBytes(8 << 20, 7);
    ASSERT_TRUE(channel.send(static_cast<std::int32_t>(big.size()), reinterpret_cast<const std::uint8_t*>(big.data())));
    for (const std::string text : {"first", "second", "third"}) {
        const int before = user.receives.load();
        ASSERT_TRUE(receive(channel));
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(user.receives.load(), before) << text;
        ASSERT_TRUE(peer.sendRaw(text));
        ASSERT_TRUE(eventually([&] { return user.receives.load() == before + 1; })) << text;
    }
    EXPECT_EQ(user.receivedText(), "firstsecondthird");
    std::string got;
    char buffer[65536];
    while (got.size() < big.size()) {
        const ssize_t n = ::recv(peer.fd(), buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(got == big);
    EXPECT_TRUE(eventually([&] { return user.sentBytes.load() == static_cast<std::int32_t>(big.size()); }));
}

// A write of several buffers at once takes what the socket takes, in order, and nothing while
// no peer is there or while a send is under way.
TEST_F(CCommunicationChannelTcpIpTest, AWriteAtOnceGoesOutInOrderAndNeverBesideASend)
{
    CCommunicationChannelTcpIp channel("127.0.0.1", 0);
    char a[] = "ab";
    char c[] = "cd";
    const iovec parts[] = {{a, 2}, {c, 0}, {c, 2}};
    EXPECT_EQ(channel.writeAtOnce(parts, 3), 0u);
    SpdClient peer;
    connectPeer(channel, peer);
    EXPECT_EQ(channel.writeAtOnce(parts, 3), 4u);
    // A send the peer does not read yet: the write waits for it.
    const std::string big = testing_support::randomBytes(32 << 20, 8);
    ASSERT_TRUE(channel.send(static_cast<std::int32_t>(big.size()), reinterpret_cast<const std::uint8_t*>(big.data())));
    EXPECT_EQ(channel.writeAtOnce(parts, 3), 0u);
    std::string got;
    char buffer[65536];
    while (got.size() < 4 + big.size()) {
        const ssize_t n = ::recv(peer.fd(), buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(got == "abcd" + big);
    ASSERT_TRUE(eventually([&] { return user.sentBytes.load() == static_cast<std::int32_t>(big.size()); }));
    EXPECT_EQ(channel.writeAtOnce(parts, 3), 4u);
}

// A peer that takes no byte of a send for the channel's stall time does not read: it is dropped
// with one Error that names it, and the next peer is taken. One that reads, however slowly,
// stays.
TEST_F(CCommunicationChannelTcpIpTest, APeerThatTakesNoByteOfASendForItsTimeIsDropped)
{
    CCommunicationChannelTcpIp channel("127.0.0.1", 0, 1500);
    SpdClient slow;
    connectPeer(channel, slow);
    const std::string big = testing_support::randomBytes(32 << 20, 9);
    ASSERT_TRUE(channel.send(static_cast<std::int32_t>(big.size()), reinterpret_cast<const std::uint8_t*>(big.data())));
    // Reading a little every 100 ms keeps it.
    std::vector<char> buffer(256 << 10);
    for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GT(::recv(slow.fd(), buffer.data(), buffer.size(), 0), 0);
    }
    EXPECT_EQ(user.disconnected.load(), 0);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ASSERT_EQ(::getsockname(slow.fd(), reinterpret_cast<sockaddr*>(&local), &length), 0);
    const std::string name = "127.0.0.1:" + std::to_string(ntohs(local.sin_port));
    EXPECT_EQ(channel.getDescription(), "TCP server 127.0.0.1:" + std::to_string(channel.getPort()) + " with peer " + name);
    // Reading nothing more drops it.
    ASSERT_TRUE(eventually([&] { return user.disconnected.load() == 1; }));
    EXPECT_TRUE(lines.waitFor("UCSWin32", "peer " + name + " dropped: it has taken no byte for 1500 ms"));
    std::size_t errors = 0;
    for (const std::string& text : lines.texts("UCSWin32")) errors += text.find("dropped") != std::string::npos;
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(channel.getDescription(), "TCP server 127.0.0.1:" + std::to_string(channel.getPort()));
    SpdClient next;
    ASSERT_TRUE(channel.enable());
    ASSERT_TRUE(next.connect(channel.getPort()));
    ASSERT_TRUE(eventually([&] { return user.connected.load() == 2; }));
}

// A client that connects while there is a peer is neither taken nor turned away: it waits in
// the backlog and is the next peer once the first has gone and the channel is enabled again.
TEST_F(CCommunicationChannelTcpIpTest, ThePortStaysOwnedWhileAPeerIsConnectedAndASecondWaitsForItsTurn)
{
    CCommunicationChannelTcpIp channel("127.0.0.1", 0);
    SpdClient peer;
    connectPeer(channel, peer);
    EXPECT_FALSE(canListenOnLoopback(channel.getPort()));
    SpdClient second;
    ASSERT_TRUE(second.connect(channel.getPort()));
    EXPECT_FALSE(second.waitClosed(200ms)) << "the second is kept waiting, not closed";
    EXPECT_EQ(user.connected.load(), 1);
    ASSERT_TRUE(peer.sendRaw("still"));
    ASSERT_TRUE(receive(channel));
    ASSERT_TRUE(eventually([&] { return user.receivedText() == "still"; }));

    peer.close();
    ASSERT_TRUE(eventually([&] { return user.disconnected.load() == 1; }));
    ASSERT_TRUE(channel.enable());
    ASSERT_TRUE(eventually([&] { return user.connected.load() == 2; }));
    ASSERT_TRUE(second.sendRaw("next"));
    ASSERT_TRUE(receive(channel));
    ASSERT_TRUE(eventually([&] { return user.receivedText() == "stillnext"; }));
}

TEST_F(CCommunicationChannelTcpIpTest, APortInUseIsRefusedWithOneErrorUntilItIsFree)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const std::uint16_t port = ntohs(address.sin_port);

    CCommunicationChannelTcpIp channel("127.0.0.1", port);
    channel.registerCallback(&user);
    EXPECT_FALSE(channel.enable());
    EXPECT_FALSE(channel.enable());
    int errors = 0;
    for (const std::string& text : lines.texts("UCSWin32")) errors += text.rfind("cannot listen on 127.0.0.1:", 0) == 0;
    EXPECT_EQ(errors, 1);
    ::close(holder);
    EXPECT_TRUE(channel.enable());
    // The link that came after all says so, once, at the level the console shows by default.
    const std::string back = "listening on 127.0.0.1:" + std::to_string(port) + " after all: the port is free again";
    int told = 0;
    for (const auto& line : lines.lines()) {
        told += line.text.rfind(back, 0) == 0 && line.level == static_cast<std::int32_t>(TCSI::Level::Warning);
    }
    EXPECT_EQ(told, 1);
}

// The registry of each case in a file of its own; the default file comes back afterwards.
class CUCSWin32MGRTest : public testing::Test {
protected:
    void SetUp() override
    {
        previous = host::currentUserRegistry().file();
        host::setRegistryFile(folder.root / "registry");
        TCSI::setTraceController(&lines);
    }
    void TearDown() override
    {
        if (CUCSWin32MGR::getInstance() != nullptr) CUCSWin32MGR::destroy();
        TCSI::setTraceController(nullptr);
        host::setRegistryFile(previous);
    }

    ScopedOSService osService;
    testing_support::TemporaryDataRoot folder;
    std::filesystem::path previous;
    testing_support::TraceLineCollector lines;
};

TEST_F(CUCSWin32MGRTest, TheSettingsChooseAddressAndPortAndBadOnesAreRefused)
{
    const char* key = CUCSWin32MGR::settingsKey;
    host::Registry& registry = host::currentUserRegistry();
    const struct {
        std::function<void()> write;
        std::string address;
        std::uint16_t port;
        const char* error;
    } cases[] = {
        {[] {}, "127.0.0.1", 58099, nullptr},
        {[&] { registry.writeString(key, "Address", "0.0.0.0"), registry.writeValue32(key, "Port", 0); }, "0.0.0.0", 0, nullptr},
        {[&] { registry.writeString(key, "Address", "::1"), registry.writeValue32(key, "Port", 4711); }, "::1", 4711, nullptr},
        {[&] { registry.writeString(key, "Address", "localhost"); }, "127.0.0.1", 58099, "setting Address 'localhost'"},
        {[&] { registry.writeValue32(key, "Port", 70000); }, "127.0.0.1", 58099, "setting Port '70000'"},
        {[&] { registry.writeString(key, "Port", "fast"); }, "127.0.0.1", 58099, "setting Port 'fast'"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(folder.root / "registry");
        lines.clear();
        c.write();
        CUCSWin32MGR::create();
        CCommunicationChannelTcpIp& channel = CUCSWin32MGR::getInstance()->getChannel();
        EXPECT_EQ(channel.getAddress(), c.address);
        EXPECT_EQ(channel.getPort(), c.port);
        if (c.error != nullptr) {
            EXPECT_TRUE(lines.waitFor("UCSWin32", c.error)) << c.error;
        } else {
            EXPECT_TRUE(lines.texts("UCSWin32").empty());
        }
        CUCSWin32MGR::destroy();
        EXPECT_EQ(CUCSWin32MGR::getInstance(), nullptr);
    }
}

TEST_F(CUCSWin32MGRTest, ASecondCreateAndADestroyWithoutOneAreFailedChecks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CUCSWin32MGR::create();
            CUCSWin32MGR::create();
        },
        "");
    EXPECT_DEATH(CUCSWin32MGR::destroy(), "");
}

}  // namespace
