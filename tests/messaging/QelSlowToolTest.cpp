// The running program and a PC tool that stops reading: qel --headless on the shipped data
// drops such a tool, once its replies would pass the send queue's bound or once it has taken
// no byte for the channel's stall time, with one Error line that names it, and serves the next
// tool at once; nothing of it is fatal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <string>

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
