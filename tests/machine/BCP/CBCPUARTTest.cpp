// The accessory's line on the wire of its UART: how the bytes of the accessory become
// packages, how the machine's packages go out, the pings and the connection on the stepped
// clock, and what a broken line, a half package or garbage do to it.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>

#include "BcpTesting.h"

using namespace bcp_testing;
using BCP::CBCPUART;

namespace {

class CBCPUARTTest : public BcpTest {
protected:
    // Packages for the accessory, sent by a package of the machine in one go.
    void sendToAccessory(const std::vector<Bytes>& packages)
    {
        tst.run([&] {
            BCPI::CMsgBCPPackage::CMsgBCPPackageSender sender;
            for (const Bytes& bytes : packages) sender.send(new BCPI::CBCPPackage(bytes));
        });
        settle();
    }
    std::size_t lineMark() { return lines.lines().size(); }
    // The lines of "BCP" at the level from the mark on.
    std::vector<std::string> linesSince(std::size_t mark, std::int32_t level)
    {
        std::vector<std::string> kept;
        const auto all = lines.lines();
        const std::uint32_t hash = TCSI::CTraceChannel::computeHashId("BCP");
        for (std::size_t i = mark; i < all.size(); ++i) {
            if (all[i].channel == hash && all[i].level == level) kept.push_back(all[i].text);
        }
        return kept;
    }
};

class CBCPUARTWithoutPointTest : public CBCPUARTTest {
protected:
    bool withUart() const override { return false; }
};

const Bytes kIdentificationRequest = package(0x00, {0x00});

}  // namespace

TEST_F(CBCPUARTTest, TheBytesOfTheAccessoryBecomePackagesFromTheAccessoryToTheMachine)
{
    const struct {
        const char* what;
        Bytes bytes;
        std::vector<std::string> packages;
        std::vector<std::string> warnings;
    } cases[] = {
        {"a byte before the start byte",
         {0x55, 0xAA, 0x00, 0x00, 0x01, 0x00},
         {"AA 20 00 01 00 01 00 00 00"},
         {"StartOfPackage-Byte expected but received: 0x55"}},
        {"an extended header is read and replaced", {0xAA, 0x21, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78, 0x09},
         {"AA 21 00 01 00 01 00 00 09"}, {}},
        {"bit 6 alone marks an extended header too: its four bytes are read, the package (of no valid kind) goes, the next is read",
         {0xAA, 0x41, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78, 0x09, 0xAA, 0x00, 0x00, 0x01, 0x07},
         {"AA 20 00 01 00 01 00 00 07"}, {}},
        {"a start byte in the header: reading starts over after the header",
         {0xAA, 0x00, 0xAA, 0x01, 0xAA, 0x01, 0x00, 0x01, 0x07},
         {"AA 21 00 01 00 01 00 00 07"},
         {"StartOfPackage-Byte found in Header"}},
        {"a start byte in the extended header", {0xAA, 0x21, 0x00, 0x01, 0x00, 0xAA, 0x00, 0x00, 0x05}, {},
         {"StartOfPackage-Byte found in Header", "StartOfPackage-Byte expected but received: 0x05"}},
        {"a start byte in the payload drops the package", {0xAA, 0x01, 0x00, 0x02, 0x05, 0xAA}, {},
         {"StartOfPackage-Byte found in payload"}},
        {"a length byte above 0x7F", {0xAA, 0x01, 0x80, 0x00}, {}, {"Payload length beyond 16383: 0x80 0x00"}},
        {"a package without payload is whole with its header", {0xAA, 0x03, 0x00, 0x00}, {"AA 23 00 00 00 01 00 00"}, {}},
        {"packages back to back", {0xAA, 0x00, 0x00, 0x01, 0x08, 0xAA, 0x05, 0x00, 0x02, 0x01, 0x02},
         {"AA 20 00 01 00 01 00 00 08", "AA 25 00 02 00 01 00 00 01 02"}, {}},
    };
    start();
    // Reading starts with the first ping (at 780 ms); its answer window has closed at 1000.
    advance(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t packages = journal->packages().size();
        const std::size_t mark = lineMark();
        send(c.bytes);
        const std::vector<std::string> seen = journal->packages();
        EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(packages), seen.end()), c.packages);
        EXPECT_EQ(linesSince(mark, TCSI::Level::Warning), c.warnings);
    }
}

TEST_F(CBCPUARTTest, PackagesForTheAccessoryGoOutWithAShortHeaderOneAfterAnother)
{
    start();
    const std::size_t mark = uart.mark();
    sendToAccessory({
        {0xAA, 0x21, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x0B, 0x0C},  // for the accessory
        {0xAA, 0x20, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x08},              // for the machine
        {0xAA, 0x01, 0x00, 0x01, 0x00},                                      // no destination
        {0xAA, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xAA},              // cannot go on the line
        {0xAA, 0x21, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x01},              // shorter than its length
        {0xAA, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
    });
    EXPECT_EQ(uart.wire(mark), (std::vector<Bytes>{{0xAA, 0x01, 0x00, 0x03, 0x0A, 0x0B, 0x0C}, {0xAA, 0x02, 0x00, 0x00}}));
    EXPECT_EQ(countLines("BCP", "2 UART: a package that cannot go on the line is dropped"), 2);
}

TEST_F(CBCPUARTTest, ACrowdedQueueIsAnErrorFromSixPackagesOn)
{
    start();
    const std::size_t mark = uart.mark();
    std::vector<Bytes> seven;
    for (std::uint8_t i = 0; i < 7; ++i) seven.push_back({0xAA, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, i});
    // The link's thread is held until all seven wait in its queue.
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        onBcp([&] {
            held.set_value();
            release.get_future().wait();
        });
    });
    held.get_future().wait();
    tst.run([&] {
        BCPI::CMsgBCPPackage::CMsgBCPPackageSender sender;
        for (const Bytes& bytes : seven) sender.send(new BCPI::CBCPPackage(bytes));
    });
    release.set_value();
    holder.join();
    settle();
    ASSERT_EQ(uart.wire(mark).size(), 7u);
    for (std::uint8_t i = 0; i < 7; ++i) EXPECT_EQ(uart.wire(mark)[i], (Bytes{0xAA, 0x01, 0x00, 0x01, i}));
    // The second is sent with six in the queue, itself included.
    EXPECT_TRUE(hasLine("BCP", "2 PendingSendlist: 6!"));
    EXPECT_TRUE(hasLine("BCP", "4 PendingSendlist: 5"));
    EXPECT_FALSE(hasLine("BCP", "2 PendingSendlist: 7"));
}

TEST_F(CBCPUARTTest, ThePingsOfTheLinkFollowItsConnection)
{
    start();
    EXPECT_EQ(journal->connections(), (std::vector<std::string>{"lmv 0"}));
    advance(3000);
    // Disconnected: a 777 ms wait, the ping and its 200 ms answer window, again and again.
    std::vector<std::int64_t> pings = uart.pingTimes();
    ASSERT_GE(pings.size(), 3u);
    for (std::size_t i = 1; i < pings.size(); ++i) EXPECT_NEAR(pings[i] - pings[i - 1], 977, 10) << i;

    connect();
    const std::int64_t connectedAt = nowMs();
    EXPECT_EQ(journal->connections(), (std::vector<std::string>{"lmv 0", "lmv 1"}));
    EXPECT_TRUE(hasLine("BCP", "4 State Connected"));
    // The answer was a whole package: the link waits for the next in idle, pinging each second.
    advance(10);
    EXPECT_TRUE(linkIs(CBCPUART::ping));
    const std::size_t mark = uart.mark();
    advance(3400);
    pings = uart.pingTimes(mark);
    ASSERT_EQ(pings.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(pings[i] - connectedAt, 1000 * (i + 1), 20) << i;
    EXPECT_TRUE(linkIs(CBCPUART::connected));
    // 3.5 s without a start byte: gone.
    advance(200);
    EXPECT_TRUE(linkIs(CBCPUART::wait));
    EXPECT_EQ(journal->connections(), (std::vector<std::string>{"lmv 0", "lmv 1", "lmv 0"}));
}

TEST_F(CBCPUARTTest, AnAccessoryThatAnswersEveryPingStaysConnected)
{
    start();
    connect();
    uart.onWrite = [this](const Bytes& bytes) {
        if (bytes == kPing) uart.send(kIdentificationRequest);
    };
    advance(10000);
    EXPECT_TRUE(linkIs(CBCPUART::connected));
    EXPECT_EQ(journal->connections(), (std::vector<std::string>{"lmv 0", "lmv 1"}));
}

TEST_F(CBCPUARTTest, AStartByteAfterTheAnswerWindowConnectsNothingButItsPackageIsRead)
{
    start();
    std::atomic<bool> pinged{false};
    uart.onWrite = [&](const Bytes& bytes) {
        if (bytes == kPing) pinged = true;
    };
    // The first ping at 780 ms, its answer window closed at 980.
    advance(1000);
    uart.onWrite = nullptr;
    ASSERT_TRUE(pinged.load());
    ASSERT_TRUE(linkIs(CBCPUART::wait));
    send(kIdentificationRequest);
    EXPECT_TRUE(linkIs(CBCPUART::wait));
    EXPECT_EQ(journal->packages().size(), 1u);
    EXPECT_EQ(journal->connections(), (std::vector<std::string>{"lmv 0"}));
}

TEST_F(CBCPUARTTest, AHalfPackageIsDroppedAfterTwoSecondsAndTheNextIsRead)
{
    start();
    connect();
    send({0xAA, 0x00});
    EXPECT_TRUE(linkIs(CBCPUART::waitPackage));
    advance(1990);
    EXPECT_TRUE(linkIs(CBCPUART::waitPackage));
    advance(20);
    EXPECT_TRUE(hasLine("BCP", "2 UART: Entire Package not received within 1 seconds"));
    EXPECT_TRUE(linkIs(CBCPUART::idle));
    const std::size_t packages = journal->packages().size();
    send(kIdentificationRequest);
    EXPECT_EQ(journal->packages().size(), packages + 1);
}

TEST_F(CBCPUARTTest, ALineErrorDropsWhatWasBufferedButKeepsTheConnection)
{
    start();
    connect();
    send({0xAA, 0x00, 0x00});
    link().onError(IOPI::IUartDeviceCB::eError_Overrun);
    settle();
    EXPECT_TRUE(hasLine("BCP", "2 Error on UART: 3"));
    EXPECT_TRUE(linkIs(CBCPUART::connected));
    const std::size_t packages = journal->packages().size();
    send(kIdentificationRequest);
    EXPECT_EQ(journal->packages().size(), packages + 1);
    EXPECT_EQ(journal->packages().back(), "AA 20 00 01 00 01 00 00 00");
}

// A write's completion that comes after a restart of the line belongs to a dropped write and
// must not end the next one: here a package is written while the wait's time-out already waits
// in the queue, so that the ping with reset comes between the write and its completion.
TEST_F(CBCPUARTTest, ACompletionFromBeforeARestartIsIgnored)
{
    start();
    advance(700);
    ASSERT_TRUE(linkIs(CBCPUART::wait));
    const std::size_t mark = uart.mark();
    std::promise<void> release;
    std::atomic<bool> held{false};
    std::thread holder([&] {
        onBcp([&] {
            held = true;
            release.get_future().wait();
        });
    });
    ASSERT_TRUE(testing_support::eventually([&] { return held.load(); }));
    tst.run([] {
        BCPI::CMsgBCPPackage::CMsgBCPPackageSender sender;
        sender.send(new BCPI::CBCPPackage(Bytes{0xAA, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x09}));
    });
    tick(10);  // the time-out of the wait, behind the package
    release.set_value();
    holder.join();
    settle();
    EXPECT_EQ(uart.wire(mark, true), (std::vector<Bytes>{{0xAA, 0x01, 0x00, 0x01, 0x09}, kPing}));
    EXPECT_TRUE(linkIs(CBCPUART::waitanswer));
    EXPECT_FALSE(hasLine("BCP", "3 PendingSendList empty")) << traceText();
    // The ping's own completion ended its write: the next package goes out at once.
    const std::size_t next = uart.mark();
    sendToAccessory({{0xAA, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x0A}});
    EXPECT_EQ(uart.wire(next), (std::vector<Bytes>{{0xAA, 0x01, 0x00, 0x01, 0x0A}}));
}

TEST_F(CBCPUARTTest, RandomBytesNeverStopTheLinkAndAPackageAfterThemIsRead)
{
    start();
    // The many lines of the reading would only slow the test.
    BCP::traceChannel().setLevel(TCSI::Level::Error);
    std::mt19937 random(55);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 300);
    for (int burst = 0; burst < 200; ++burst) {
        Bytes noise(static_cast<std::size_t>(length(random)));
        for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(byte(random));
        send(noise);
        advance(30);
    }
    // Whatever state the garbage left, a package time-out or a ping with reset restarts it.
    advance(2500);
    BCP::traceChannel().setLevel(TCSI::Level::Info);
    connect();
    const std::size_t mark = uart.mark();
    send(kIdentificationRequest);
    EXPECT_EQ(uart.wire(mark), (std::vector<Bytes>{package(0x00, Bytes{0x08} + textBytes("HALVORN") + Bytes{0x00})}));
}

TEST_F(CBCPUARTWithoutPointTest, WithoutItsPointTheLinkSaysSoAndStaysQuiet)
{
    start();
    advance(3000);
    EXPECT_EQ(countLines("BCP", "2 Failed to find IOPoint: uartPS2"), 2);
    EXPECT_TRUE(linkIs(CBCPUART::disconnected));
    EXPECT_FALSE(hasLine("BCP", "4 UART: sendPing"));
}
