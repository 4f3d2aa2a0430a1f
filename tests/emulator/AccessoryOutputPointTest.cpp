// The emulated accessory UART and its TCP end: a peer on the loopback port gets what the machine
// writes and sends what the machine reads, one peer at a time, with the port from the
// namespace or the registry.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "EmulatorTesting.h"
#include "emulator/PFE/CAccessoryEnd.h"
#include "emulator/PFE/CAccessoryOutputPoint.h"
#include "io/IOPI/IStreams.h"
#include "messaging/SpdTesting.h"
#include "platform/Registry.h"
#include "support/AccessoryPeer.h"

using namespace emulator_testing;
using testing_support::AccessoryPeer;
using Bytes = AccessoryPeer::Bytes;

namespace {

// Gives a namespace with the single point "accessory" on the device "uartAcc". The port is written
// as a plain 32-bit number, so a test can also ask for one that is no valid TCP port.
std::string accessoryNamespace(std::uint32_t port)
{
    return document(point("accessory", "AccessoryOutputPoint", "uartAcc", "", "255",
                          attribute("Port", "UnsignedInteger", std::to_string(port))));
}

// Counts the machine's completed reads.
class Reads : public IOPI::IUartDeviceCB {
public:
    void onError(EErrorCode) override {}
    void onDataReceived() override { ++completed; }
    void onDataSent() override {}
    // Atomic, so a test can poll the count even while the callback runs on another thread.
    std::atomic<int> completed{0};
};

class AccessoryOutputPointTest : public PointsTest {
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        // The tests look for lines such as "the accessory peer connected", so the channel is set
        // to Info before a point is loaded.
        PFE::traceChannel().setLevel(TCSI::Level::Info);
    }
    void TearDown() override
    {
        // The base class tears down first, so the channel keeps its level until that is done.
        PointsTest::TearDown();
        PFE::traceChannel().resetLevel();
    }
    // Loads the point and switches it on as the machine does.
    void open(std::uint32_t port = 0)
    {
        ASSERT_TRUE(load(accessoryNamespace(port))) << testing::PrintToString(traced());
        // The callback is in place before the device is enabled, so no completed read can go
        // uncounted.
        uart().setCallback(&reads);
        // Loading alone creates no TCP end; enable() does. The checks before and after it pin that
        // order.
        ASSERT_EQ(point().getEnd(), nullptr);
        uart().enable();
        ASSERT_NE(point().getEnd(), nullptr);
    }
    PFE::CAccessoryOutputPoint& point() { return dynamic_cast<PFE::CAccessoryOutputPoint&>(top("accessory")); }
    IOPI::IUartDevice& uart() { return as<IOPI::IUartDevice>("uartAcc"); }
    // Needs open() first, because getEnd() is null until the device is enabled. The result is 0
    // when the end could not listen.
    std::uint16_t port() { return point().getEnd()->getPort(); }
    void write(const Bytes& bytes) { uart().getStreamWriter()->write(bytes.data(), static_cast<std::int32_t>(bytes.size())); }
    // A TCP connect can succeed from the listen queue before the end has accepted the peer. Bytes
    // written in that gap would be dropped, so this also waits until the end reports a peer.
    bool connectPeer(AccessoryPeer& peer)
    {
        return peer.connectWithin(port(), std::chrono::seconds(10)) &&
               testing_support::eventually([&] { return point().getEnd()->hasPeer(); });
    }

    // The device is given the address of this member, which as part of the fixture outlives
    // TearDown().
    Reads reads;
};

}  // namespace

TEST_F(AccessoryOutputPointTest, APeerGetsWhatTheMachineWritesAndSendsWhatItReads)
{
    open();
    // The namespace asked for port 0, which leaves the choice to the system; the end must report
    // the real port it was given.
    EXPECT_NE(port(), 0);
    EXPECT_TRUE(wasTraced("uartAcc: the accessory end listens on 127.0.0.1:" + std::to_string(port())));
    AccessoryPeer peer;
    ASSERT_TRUE(connectPeer(peer));
    write({0xAA, 0x00, 0x00, 0x01, 0x00});
    EXPECT_EQ(peer.nextPackage(std::chrono::seconds(10)), (Bytes{0xAA, 0x00, 0x00, 0x01, 0x00}));

    // More than the reader's buffer at once: it arrives whole in one read of the machine.
    Bytes big(10000);
    // The cast keeps the low eight bits: i = 37 gives 259, stored as 3. The pattern repeats only
    // after 256 bytes, so a smaller shift within the stream changes the content.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(peer.send(big));
    Bytes into(big.size());
    uart().getStreamReader()->read(into.data(), static_cast<std::int32_t>(into.size()));
    // The read completes later, so the buffer may be compared only after the callback. A count of
    // exactly 1 shows that the 10000 bytes were not handed over in pieces.
    ASSERT_TRUE(testing_support::eventually([&] { return reads.completed.load() == 1; }));
    EXPECT_EQ(into, big);
    EXPECT_TRUE(wasTraced("uartAcc: the accessory peer connected"));
}

TEST_F(AccessoryOutputPointTest, OnePeerAtATimeAndWithoutOneTheMachinesBytesAreDropped)
{
    open();
    // This byte must not be kept for later: the first package the first peer sees below starts
    // with 0xAA, 0x05.
    write({0x01});  // nobody there
    AccessoryPeer first;
    ASSERT_TRUE(connectPeer(first));
    AccessoryPeer second;
    // Plain connect() instead of connectPeer(), since hasPeer() is already true because of the
    // first peer. The TCP connection itself succeeds; the end turns it away afterwards.
    ASSERT_TRUE(second.connect(port()));
    EXPECT_TRUE(testing_support::eventually([&] { return wasTraced("uartAcc: a second accessory peer is turned away"); }));
    write({0xAA, 0x05, 0x00, 0x00});
    EXPECT_EQ(first.nextPackage(std::chrono::seconds(10)), (Bytes{0xAA, 0x05, 0x00, 0x00}));
    // The second peer has to read to notice that its connection was closed.
    second.readFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(second.closed);

    first.close();
    // The end must have noticed the disconnect before the third peer arrives, or that one would be
    // turned away like the second.
    EXPECT_TRUE(testing_support::eventually([&] { return !point().getEnd()->hasPeer(); }));
    AccessoryPeer third;
    ASSERT_TRUE(connectPeer(third));
    write({0xAA, 0x06, 0x00, 0x00});
    EXPECT_EQ(third.nextPackage(std::chrono::seconds(10)), (Bytes{0xAA, 0x06, 0x00, 0x00}));
}

TEST_F(AccessoryOutputPointTest, TheRegistryNamesThePort)
{
    const std::uint16_t chosen = spd_testing::freePort();
    ASSERT_NE(chosen, 0);
    // Written before open(), so the setting is there when the point is loaded and enabled. The
    // namespace asks for 58100, and the registry's port takes precedence over it.
    ASSERT_TRUE(host::currentUserRegistry().writeValue32(PFE::CAccessoryOutputPoint::settingsKey, "Port", chosen));
    open(58100);
    EXPECT_EQ(port(), chosen);
}

TEST_F(AccessoryOutputPointTest, APortInUseLeavesTheEndWithoutPeersAndSaysSo)
{
    // The port in the address stays 0, so the system picks a free one at bind(), and getsockname()
    // reads it back. The socket stays open and listening for the whole test, which keeps the port
    // busy for the point.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const std::uint16_t busy = ntohs(address.sin_port);
    open(busy);
    // open() still gets an end object, but one that does not listen: its port is 0 and the reason
    // is traced.
    EXPECT_EQ(port(), 0);
    EXPECT_TRUE(wasTraced("uartAcc: the accessory end cannot listen on 127.0.0.1:" + std::to_string(busy) +
                          ": Address already in use"))
        << testing::PrintToString(traced());
    // Writing must also work with an end that never got to listen; the byte has nowhere to go.
    write({0x01});
    ::close(taken);
}

TEST_F(AccessoryOutputPointTest, APortBeyondSixteenBitsRefusesTheFile)
{
    // 70000 is above 65535, the highest TCP port. The load itself fails, so the number is never
    // cut down to 16 bits (70000 - 65536 = 4464).
    EXPECT_FALSE(load(accessoryNamespace(70000)));
}
