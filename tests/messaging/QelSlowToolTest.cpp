// The running program and a PC tool that stops reading: qel --headless on the shipped data
// drops such a tool, once its replies would pass the send queue's bound or once it has taken
// no byte for the channel's stall time, with one Error line that names it, and serves the next
// tool at once; nothing of it is fatal.
#include <gtest/gtest.h>

#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <deque>
#include <optional>
#include <thread>
#include <string>

#include "messaging/HeapAccountTesting.h"
#include "messaging/ShippedQel.h"

namespace {

using namespace std::chrono_literals;
using spd_testing::SpdClient;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kGateway = 3;

// A message of the gateway whose text, sent back to a subscriber, is about 60 KB.
std::string bigValue()
{
    return "<CMsgValue ID=\"0 \" VERSION=\"0 \"><Name>\"" + std::string(60000, 'n') + "\"</Name><Value>1</Value></CMsgValue>";
}

class QelSlowToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        shipped.start();
        ASSERT_TRUE(shipped.client.awaitAnnounced({kGateway}, false, 60s)) << shipped.qel->output();
        port = static_cast<std::uint16_t>(
            host::Registry(shipped.registryFile).readValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port").value_or(0));
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        shipped.qel->signal(SIGTERM);
        EXPECT_EQ(shipped.qel->waitForExit(30s), 0) << shipped.qel->output() << shipped.qel->errors();
        const std::string all = shipped.qel->output() + shipped.qel->errors();
        // Nothing goes fatal, and a flood stays clear of the memory watch's low mark.
        for (const char* fatal : {"Out Of Memory", "Fatal Error", "Low Memory"}) {
            EXPECT_EQ(all.find(fatal), std::string::npos) << fatal << "\n" << all;
        }
    }
    // The tool subscribes and then sends the messages without reading anything.
    static void flood(SpdClient& tool, int messages)
    {
        // A send that qel does not take for long ends the flood.
        const timeval limit{30, 0};
        ::setsockopt(tool.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        // Little room on the tool's side: what it does not read stays with qel.
        const int room = 65536;
        ::setsockopt(tool.fd(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        ASSERT_TRUE(tool.sendMessage(kGateway, "SUBSCRIBE CMsgValue"));
        const std::string message = bigValue();
        for (int i = 0; i < messages && tool.sendMessage(kGateway, message); ++i) {
        }
    }
    // Waits for the drop; the lines that say it.
    std::size_t waitForDrop(std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            const std::string all = shipped.qel->output() + shipped.qel->errors();
            const std::size_t lines = testing_support::occurrences(all, "the peer does not read") +
                                      testing_support::occurrences(all, "dropped: it has taken no byte for");
            if (lines > 0 || Clock::now() > deadline) return lines;
            shipped.qel->waitForOutput("<a line qel never writes>", 50ms);
        }
    }
    // A new tool is taken and answered at once.
    void nextToolIsServed()
    {
        SpdClient next;
        const auto asked = Clock::now();
        ASSERT_TRUE(next.connectWithin(port, 2s));
        ASSERT_TRUE(next.awaitAnnounced({kGateway}, false, 5s));
        ASSERT_TRUE(next.sendMessage(kGateway, "SUBSCRIBE CMsgValue"));
        EXPECT_EQ(next.readMessageOf(kGateway, 5s), "OK");
        EXPECT_LT(Clock::now() - asked, 2s);
    }

    spd_testing::ShippedQel shipped;
    std::uint16_t port = 0;
};

}  // namespace

// Replies the tool does not read fill the send queue: the tool is dropped before the queue
// passes 16 MiB.
TEST_F(QelSlowToolTest, AToolWhoseRepliesWouldPassTheQueuesBoundIsDropped)
{
    flood(shipped.client, 2000);
    ASSERT_EQ(waitForDrop(30s), 1u) << shipped.qel->output();
    EXPECT_NE(shipped.qel->output().find("the peer does not read"), std::string::npos) << shipped.qel->output();
    EXPECT_TRUE(shipped.client.waitClosed(5s));
    nextToolIsServed();
}

// Fewer replies than the queue holds, but none read: the tool is dropped once it has taken
// no byte for 10 s.
TEST_F(QelSlowToolTest, AToolThatReadsNothingForTenSecondsIsDropped)
{
    SpdClient tool;
    shipped.client.close();
    ASSERT_TRUE(tool.connectWithin(port, 5s));
    ASSERT_TRUE(tool.awaitAnnounced({kGateway}, false, 10s));
    const auto start = Clock::now();
    flood(tool, 150);
    ASSERT_EQ(waitForDrop(40s), 1u) << shipped.qel->output();
    EXPECT_NE(shipped.qel->output().find("dropped: it has taken no byte for 10000 ms"), std::string::npos) << shipped.qel->output();
    EXPECT_GE(Clock::now() - start, 10s);
    EXPECT_TRUE(tool.waitClosed(5s));
    nextToolIsServed();
}

// A tool that reads, however slowly, is kept: at 16 KiB a second it reads its 4 MB of replies
// to the end, although the socket's send queue towards it stays full for longer than 10 s at a
// time (it drains a full queue at that rate far slower than the stall limit allows).
TEST_F(QelSlowToolTest, AToolThatReadsSixteenKibASecondIsKeptUntilItHasReadEverything)
{
    constexpr int kValues = 66;
    constexpr std::size_t kBytesPerSecond = 16 * 1024;
    SpdClient tool;
    shipped.client.close();
    ASSERT_TRUE(tool.connectWithin(port, 5s));
    ASSERT_TRUE(tool.awaitAnnounced({kGateway}, false, 10s));
    const int room = 16 * 1024;
    ::setsockopt(tool.fd(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    ASSERT_TRUE(tool.sendMessage(kGateway, "SUBSCRIBE CMsgValue"));
    const std::string message = bigValue();
    for (int i = 0; i < kValues; ++i) ASSERT_TRUE(tool.sendMessage(kGateway, message));
    spd_testing::PacketStream stream;
    std::deque<std::pair<std::uint8_t, std::string>> arrived;
    int values = 0;
    std::size_t taken = 0;
    const auto start = Clock::now();
    while (values < kValues && Clock::now() - start < 400s) {
        // No faster than the rate: the bytes taken so far are due by now.
        const auto due = start + std::chrono::milliseconds(taken * 1000 / kBytesPerSecond);
        std::this_thread::sleep_until(due);
        pollfd ready{tool.fd(), POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) continue;
        char bytes[1024];
        const ssize_t n = ::recv(tool.fd(), bytes, sizeof bytes, 0);
        ASSERT_GT(n, 0) << "dropped after " << taken << " bytes\n" << shipped.qel->output();
        taken += static_cast<std::size_t>(n);
        ASSERT_TRUE(stream.feed(std::string(bytes, static_cast<std::size_t>(n)), arrived));
        for (; !arrived.empty(); arrived.pop_front()) {
            values += arrived.front().first == kGateway && arrived.front().second.rfind("<CMsgValue", 0) == 0;
        }
    }
    EXPECT_EQ(values, kValues) << taken << " bytes";
    EXPECT_EQ(testing_support::occurrences(shipped.qel->output(), "dropped: it has taken no byte for"), 0u) << shipped.qel->output();
}

// What a tool had sent of unfinished messages goes back at the drop: 16 MiB less a packet on
// id 3, then the packet that passes the limit; the next tool finds the heap account where the
// first found it.
TEST_F(QelSlowToolTest, WhatADroppedToolLeftUnfinishedIsGivenBackAtTheDrop)
{
#if defined(QEL_SANITIZED)
    GTEST_SKIP() << "the sanitizer keeps its own operator new: the program's heap account stays 0";
#endif
    constexpr std::uint32_t kSlackKB = 1000;
    const std::optional<std::uint32_t> start = spd_testing::settledHeapAccountKB(shipped.client);
    ASSERT_TRUE(start.has_value());
    const std::string packet = std::string("\xA5\x03\x00\x00\x10", 5) + std::string(4096, 'u');
    std::string unfinished;
    for (int i = 0; i < 4095; ++i) unfinished += packet;
    ASSERT_TRUE(shipped.client.sendRaw(unfinished));
    // Held while the tool is there.
    EXPECT_GT(spd_testing::heapAccountKB(shipped.client).value_or(0), *start + 15000);
    ASSERT_TRUE(shipped.client.sendRaw(packet + packet));
    ASSERT_TRUE(shipped.client.waitClosed(10s));
    SpdClient next;
    ASSERT_TRUE(next.connectWithin(port, 5s));
    ASSERT_TRUE(next.awaitAnnounced({89}, false, 10s));
    EXPECT_LE(spd_testing::settledHeapAccountKB(next).value_or(UINT32_MAX), *start + kSlackKB);
}
